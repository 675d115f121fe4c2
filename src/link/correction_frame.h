#pragma once
// The receiver's pseudorange correction message (Ce): a reference time and six entries
// of SVID, correction, rate and issue of data. The operator's `corin` and the corrections
// forwarded from a correction stream are both written by this encoder.
#include <cstdint>
#include <span>

#include "link/frame.h"

namespace rx {

inline constexpr int kCorrectionsPerFrame = 6;

struct CorrectionFrameEntry {
  uint8_t svid = 0;  // 0 = empty
  double prc_m = 0;
  double prrc_mps = 0;
  uint8_t iode = 0;
};

// Each value is held at the limits of its field, never wrapped into it.
uint16_t encode_correction_frame(
    double time_s, std::span<const CorrectionFrameEntry, kCorrectionsPerFrame> entries,
    FrameWriter& frame);

}  // namespace rx
