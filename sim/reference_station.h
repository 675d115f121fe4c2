#pragma once
// A differential reference station beside the simulated receiver: it stands at a known
// place near the track, sees the same sky with the same errors (and a clock of its own),
// and sends a correction stream once a second: observations every second, its position
// and each satellite's ephemeris every 10 s (and a new ephemeris at once).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/geometry.h"
#include "sim/rtcm_encoder.h"

namespace rx::sim {

enum class StationFormat : uint8_t { none, rtcm3, rtcm3_msm, rtcm2 };

// About 4 km north-east of the track's centre.
inline constexpr Geodetic kStationPlace{47.53 * kDegree, 8.54 * kDegree, 430.0};
inline constexpr uint16_t kStationId = 73;
inline constexpr uint32_t kStationReceiver = 2;  // whose noise the station's measurements carry
inline constexpr double kStationNoiseM = 0.1;
inline constexpr double kStationMaskDeg = 5.0;
// Room for one second of the stream.
inline constexpr size_t kStationEpochBytes = 8192;

struct StationState {
  StationFormat format = StationFormat::none;
  Rtcm2Encoder rtcm2;
  int64_t last_position_s = -1000;
  std::array<uint8_t, 33> sent_iode{};  // by SVID: the ephemeris last sent
  std::array<int64_t, 33> sent_at_s{};
};

// The station's clock runs this far ahead (metres), drifting.
double station_clock_m(double unix_s);
// The geometric range from a place to a satellite, the signal sent at the time that makes
// it arrive at `unix_s`, the Earth turning under it meanwhile.
double range_at_reception(Vec3 place, int svid, double unix_s);
// The station's pseudorange of a satellite.
double station_pseudorange_m(int svid, double unix_s);

// The bytes of one second (a whole second on the Unix scale) of the stream.
size_t station_epoch(StationState& station, double unix_s, std::span<uint8_t> out);

}  // namespace rx::sim
