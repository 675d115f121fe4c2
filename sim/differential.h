#pragma once
// The receiver's side of differential corrections: it keeps the corrections it is sent
// (Ce) and, with the sky's errors switched on, forms its fix from pseudoranges that carry
// them. A satellite is corrected when its correction has the IODE of the ephemeris in use
// and is younger than the time-out; with four or more corrected satellites in use the fix
// is differential and uses those alone.
#include <cstdint>
#include <span>

#include "sim/navigation.h"
#include "sim/simulator.h"

namespace rx::sim {

inline constexpr double kCorrectionTimeoutS = 30.0;
inline constexpr uint32_t kReceiverNoiseId = 1;
inline constexpr double kReceiverNoiseM = 0.2;

// A Ce payload: frames with the reference time of the ones before add to them.
void store_corrections(ReceivedCorrections& store, std::span<const uint8_t> payload);

struct DifferentialFix {
  Vec3 error_enu;  // metres: where the fix lies from the truth
  bool differential = false;
  double age_s = 0;  // of the corrections used
  int corrected = 0;
};

// The fix error of an epoch from the pseudorange errors of the satellites in use.
DifferentialFix fix_error(const ReceivedCorrections& store, const Epoch& epoch);
// Moves the epoch's position by the error and marks a differential fix.
void apply_fix_error(const DifferentialFix& fix, Epoch& epoch);

}  // namespace rx::sim
