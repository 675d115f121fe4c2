/*
 * Moves the receiver round a circle at constant horizontal speed, with height rising and falling
 * three times a lap. Position and velocity come from the same angle, so they agree at every
 * instant, and equal times give equal points.
 */
#include "sim/track.h"

#include <cmath>

namespace rx::sim {

TrackPoint track_at(double time_s) {
  constexpr double kAngularRate = kTrackSpeedMps / kTrackRadiusM;  // rad/s
  const double angle = std::fmod(kAngularRate * time_s, 2 * kPi);
  // Counter-clockwise seen from above: east = R cos, north = R sin.
  const double east_m = kTrackRadiusM * std::cos(angle);
  const double north_m = kTrackRadiusM * std::sin(angle);

  TrackPoint p;
  const double lat0 = kTrackCentre.latitude_rad;
  p.position.height_m = kTrackCentre.height_m + kTrackHeightSwingM * std::sin(3 * angle);
  p.position.latitude_rad = lat0 + north_m / (meridian_radius_m(lat0) + kTrackCentre.height_m);
  // A degree of longitude shrinks with the cosine of latitude, hence the extra factor.
  p.position.longitude_rad =
      kTrackCentre.longitude_rad +
      east_m / ((prime_vertical_radius_m(lat0) + kTrackCentre.height_m) * std::cos(lat0));
  p.height_msl_m = p.position.height_m - kGeoidSeparationM;

  p.v_east_mps = -kTrackSpeedMps * std::sin(angle);
  p.v_north_mps = kTrackSpeedMps * std::cos(angle);
  // The derivative of the height term above; change both together.
  p.v_up_mps = 3 * kAngularRate * kTrackHeightSwingM * std::cos(3 * angle);
  p.speed_mps = kTrackSpeedMps;
  double heading = std::atan2(p.v_east_mps, p.v_north_mps) / kDegree;
  if (heading < 0) heading += 360.0;
  // A tiny negative heading plus 360 can round to 360.
  if (heading >= 360.0) heading -= 360.0;
  p.heading_deg = heading;
  return p;
}

}  // namespace rx::sim
