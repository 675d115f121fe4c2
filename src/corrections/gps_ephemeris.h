#pragma once
// A GPS broadcast ephemeris and what it gives: the satellite's earth-fixed position and
// its clock offset at a time of the week. The same record is read from the stream's
// ephemeris message and from the receiver's own ephemeris words.
#include <cstdint>
#include <span>

#include "corrections/earth.h"

namespace rx {

struct GpsEphemeris {
  uint8_t svid = 0;  // 0 = none
  uint16_t week = 0;
  uint8_t iode = 0;
  uint16_t iodc = 0;
  uint8_t health = 0;
  double toc_s = 0, af0_s = 0, af1_sps = 0, af2_sps2 = 0, tgd_s = 0;
  double toe_s = 0;
  double sqrt_a = 0;  // sqrt(metres)
  double eccentricity = 0;
  double m0_rad = 0, delta_n_radps = 0;        // mean anomaly at toe, mean motion difference
  double omega0_rad = 0, omega_dot_radps = 0;  // longitude of the node at the week's start
  double i0_rad = 0, idot_radps = 0;
  double omega_rad = 0;                                         // argument of perigee
  double cuc = 0, cus = 0, crc = 0, crs = 0, cic = 0, cis = 0;  // radians, metres
  bool operator==(const GpsEphemeris&) const = default;
};

struct SatelliteState {
  Ecef position;       // earth-fixed at the time given
  double clock_s = 0;  // the satellite clock's offset, relativity included, group delay out
};

// At a GPS time of the week (seconds); times across the week's end are taken as near.
SatelliteState satellite_state(const GpsEphemeris& eph, double tow_s);

// The receiver's ephemeris block: words 3..10 of subframes 1, 2 and 3, three bytes each.
// False (and nothing written) when the block is empty or the issues of data disagree.
bool ephemeris_from_subframes(uint8_t svid, std::span<const uint8_t> words, GpsEphemeris& out);

}  // namespace rx
