#pragma once
// The simulated receiver's path: a slow circle around a fixed reference point, so that
// the position changes visibly every second but never wanders off.
#include "sim/geometry.h"

namespace rx::sim {

// Centre of the track: 47.5 N, 8.5 E, 400 m above the ellipsoid.
inline constexpr Geodetic kTrackCentre{47.5 * kDegree, 8.5 * kDegree, 400.0};
inline constexpr double kTrackRadiusM = 200.0;
inline constexpr double kTrackSpeedMps = 1.0;
// The height rises and falls this much three times per lap.
inline constexpr double kTrackHeightSwingM = 1.5;
// Geoid height near the track centre: mean sea level lies this far above the ellipsoid.
inline constexpr double kGeoidSeparationM = 48.0;

struct TrackPoint {
  Geodetic position;
  double height_msl_m = 0.0;
  double speed_mps = 0.0;    // horizontal
  double heading_deg = 0.0;  // true, 0 <= heading < 360
  double v_north_mps = 0.0;
  double v_east_mps = 0.0;
  double v_up_mps = 0.0;
};

// Where the receiver is at a time (seconds on any continuous scale, e.g. UTC).
TrackPoint track_at(double time_s);

}  // namespace rx::sim
