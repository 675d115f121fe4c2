#pragma once
// What the decoders of both correction formats give: a reference station's measured
// pseudoranges of one epoch, its position, broadcast ephemerides and ready corrections.
#include <array>
#include <cstdint>

#include "corrections/earth.h"

namespace rx {

inline constexpr int kGpsSatellites = 32;  // SVIDs 1..32

struct SatelliteRange {
  uint8_t svid = 0;
  double pseudorange_m = 0;
};

// The GPS code measurements of one epoch at the reference station.
struct ObservationSet {
  uint16_t message = 0;  // the message type it came in
  uint16_t station = 0;
  double tow_s = 0;  // GPS time of the week of the measurements
  int count = 0;
  std::array<SatelliteRange, kGpsSatellites> satellites{};
};

struct StationPosition {
  uint16_t station = 0;
  Ecef position;  // the antenna reference point, metres
  double antenna_height_m = 0;
  bool valid = false;
};

// One satellite's pseudorange correction, as the receiver takes it.
struct SatelliteCorrection {
  uint8_t svid = 0;
  double prc_m = 0;
  double prrc_mps = 0;
  uint8_t iode = 0;
};

// Corrections referred to one instant.
struct CorrectionSet {
  double tow_s = 0;  // GPS time of the week they refer to
  int count = 0;
  std::array<SatelliteCorrection, kGpsSatellites> satellites{};
};

}  // namespace rx
