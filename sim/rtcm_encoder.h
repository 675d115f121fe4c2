#pragma once
// The reference station's correction streams as it sends them: the framed format
// (station position 1006, ephemerides 1019, observations 1004 or MSM7 1077) and the
// older one (corrections 1, station position 3) in 30-bit words six bits a byte.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/geometry.h"

namespace rx::sim {

inline constexpr size_t kRtcm3FrameMax = 1029;

struct StationMeasurement {
  uint8_t svid = 0;
  double pseudorange_m = 0;
};

// Each writes one whole frame into `out` and returns its length (0 if it did not fit).
size_t encode_station_position(uint16_t station, Vec3 ecef, std::span<uint8_t> out);  // 1006
// 1019 of the constellation's satellite, as the receiver's ephemeris at that time has it.
size_t encode_ephemeris(int svid, double unix_s, std::span<uint8_t> out);
// 1004 (L1 only: the L2 fields say "none") or 1077 (the L1 C/A signal only).
size_t encode_observations(uint16_t station, double tow_s, std::span<const StationMeasurement> sats,
                           bool msm, std::span<uint8_t> out);

struct Rtcm2Correction {
  uint8_t svid = 0;
  double prc_m = 0;
  double rrc_mps = 0;
  uint8_t iode = 0;
};

// The older format's words carry their parity on from one word to the next, across frames.
class Rtcm2Encoder {
 public:
  // Message 1 at a z-count (0.6 s within the hour).
  size_t corrections(uint16_t station, uint16_t z_count, std::span<const Rtcm2Correction> sats,
                     std::span<uint8_t> out);
  // Message 3.
  size_t station_position(uint16_t station, uint16_t z_count, Vec3 ecef, std::span<uint8_t> out);

 private:
  size_t frame(uint8_t type, uint16_t station, uint16_t z_count,
               std::span<const uint32_t> data_words, std::span<uint8_t> out);
  uint32_t last_bits_ = 0;  // D29, D30 of the word sent last
  uint8_t sequence_ = 0;
};

}  // namespace rx::sim
