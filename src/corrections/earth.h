#pragma once
// The constants of the GPS signal and orbits, and distances.
#include <cmath>

#include "conversions/geodesy.h"

namespace rx {

inline constexpr double kSpeedOfLight = 299792458.0;          // m/s
inline constexpr double kGpsEarthGravity = 3.986005e14;       // m^3/s^2, as GPS defines it
inline constexpr double kGpsEarthRotation = 7.2921151467e-5;  // rad/s
inline constexpr double kGpsPi = 3.1415926535898;             // the semicircle of GPS
inline constexpr double kWeekSeconds = 604800.0;

inline double distance(const Ecef& a, const Ecef& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// Great-circle distance between two places on a sphere of the Earth's mean radius.
double surface_distance_m(double lat1_rad, double lon1_rad, double lat2_rad, double lon2_rad);

// Seconds from a to b within a week, taken the short way round (-302400..302400).
inline double week_difference(double b_s, double a_s) {
  double d = b_s - a_s;
  if (d > kWeekSeconds / 2) d -= kWeekSeconds;
  if (d < -kWeekSeconds / 2) d += kWeekSeconds;
  return d;
}

}  // namespace rx
