/*
 * Converts between geodetic coordinates and Earth-centred ones, and turns Earth-centred points
 * into offsets in a local frame. A frame runs its origin through geodetic_of once and keeps the
 * sines and cosines, so enu_of is only a subtraction and a rotation. The mean divides running sums
 * of x, y and z, so longitudes either side of 180 degrees need no unwrapping.
 */
#include "conversions/geodesy.h"

#include <cmath>

namespace rx {

namespace {

constexpr double kSemiMajorAxis = 6378137.0;  // WGS-84
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kSemiMinorAxis = kSemiMajorAxis * (1.0 - kFlattening);
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);
// The second eccentricity squared, e'^2 = e^2 / (1 - e^2).
constexpr double kSecondEccentricity2 = kEccentricity2 / (1.0 - kEccentricity2);

}  // namespace

Ecef ecef_of(double latitude, double longitude, double height) {
  const double sin_lat = std::sin(latitude);
  const double cos_lat = std::cos(latitude);
  // Distance along the normal from the surface to the polar axis: 6378137 m at the equator, about
  // 6399594 m at the poles.
  const double prime_vertical =
      kSemiMajorAxis / std::sqrt(1.0 - kEccentricity2 * sin_lat * sin_lat);
  const double r = (prime_vertical + height) * cos_lat;
  return {r * std::cos(longitude), r * std::sin(longitude),
          (prime_vertical * (1.0 - kEccentricity2) + height) * sin_lat};
}

Geodetic geodetic_of(const Ecef& point) {
  const double p = std::hypot(point.x, point.y);
  Geodetic g;
  g.longitude = p > 0.0 ? std::atan2(point.y, point.x) : 0.0;
  if (p == 0.0 && point.z == 0.0) {
    // Agrees with ecef_of, which maps latitude 0, longitude 0 and this height back to the centre.
    g.height = -kSemiMajorAxis;  // the centre: no direction at all
    return g;
  }
  // Bowring: the parametric latitude first, then the geodetic latitude from it.
  const double theta = std::atan2(point.z * kSemiMajorAxis, p * kSemiMinorAxis);
  const double sin_theta = std::sin(theta);
  const double cos_theta = std::cos(theta);
  g.latitude = std::atan2(
      point.z + kSecondEccentricity2 * kSemiMinorAxis * sin_theta * sin_theta * sin_theta,
      p - kEccentricity2 * kSemiMajorAxis * cos_theta * cos_theta * cos_theta);
  const double sin_lat = std::sin(g.latitude);
  const double cos_lat = std::cos(g.latitude);
  // Valid at the poles too, where p / cos(latitude) is not.
  g.height = p * cos_lat + point.z * sin_lat -
             kSemiMajorAxis * std::sqrt(1.0 - kEccentricity2 * sin_lat * sin_lat);
  return g;
}

LocalFrame::LocalFrame(const Ecef& origin) : origin_(origin), geodetic_(geodetic_of(origin)) {
  sin_lat_ = std::sin(geodetic_.latitude);
  cos_lat_ = std::cos(geodetic_.latitude);
  sin_lon_ = std::sin(geodetic_.longitude);
  cos_lon_ = std::cos(geodetic_.longitude);
}

// With the origin at latitude 0 and longitude 0, dx becomes up, dy east and dz north.
Enu LocalFrame::enu_of(const Ecef& point) const {
  const double dx = point.x - origin_.x;
  const double dy = point.y - origin_.y;
  const double dz = point.z - origin_.z;
  const double towards_axis = cos_lon_ * dx + sin_lon_ * dy;  // along the origin's meridian plane
  return {-sin_lon_ * dx + cos_lon_ * dy, -sin_lat_ * towards_axis + cos_lat_ * dz,
          cos_lat_ * towards_axis + sin_lat_ * dz};
}

Ecef EcefMean::mean() const {
  // Avoids 0/0; the result is then the Earth's centre, which only count() tells from a real mean.
  if (count_ == 0) return {};
  const double n = static_cast<double>(count_);
  return {sum_.x / n, sum_.y / n, sum_.z / n};
}

}  // namespace rx
