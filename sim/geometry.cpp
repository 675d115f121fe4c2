/*
 * Converts geodetic positions to earth-fixed vectors and gives the radii and axes needed to work
 * locally around a point. Angles are in radians and lengths in metres.
 */
#include "sim/geometry.h"

namespace rx::sim {
namespace {

constexpr double kFlattening = 1.0 / kWgs84InverseFlattening;
// First eccentricity squared, e2 = f(2 - f), about 0.00669; both radii and the ECEF z component
// depend on it.
constexpr double kEccentricity2 = 2 * kFlattening - kFlattening * kFlattening;

}  // namespace

double prime_vertical_radius_m(double latitude_rad) {
  const double s = std::sin(latitude_rad);
  return kWgs84SemiMajorM / std::sqrt(1 - kEccentricity2 * s * s);
}

double meridian_radius_m(double latitude_rad) {
  const double s = std::sin(latitude_rad);
  const double w = 1 - kEccentricity2 * s * s;
  // w * sqrt(w) is w to the power 3/2. At the equator this gives a(1 - e2), about 6335439 m,
  // against 6378137 m for the prime vertical.
  return kWgs84SemiMajorM * (1 - kEccentricity2) / (w * std::sqrt(w));
}

Vec3 geodetic_to_ecef(const Geodetic& point) {
  const double n = prime_vertical_radius_m(point.latitude_rad);
  const double cos_lat = std::cos(point.latitude_rad);
  const double sin_lat = std::sin(point.latitude_rad);
  return {(n + point.height_m) * cos_lat * std::cos(point.longitude_rad),
          (n + point.height_m) * cos_lat * std::sin(point.longitude_rad),
          (n * (1 - kEccentricity2) + point.height_m) * sin_lat};
}

EnuFrame enu_frame(const Geodetic& point) {
  const double sl = std::sin(point.latitude_rad);
  const double cl = std::cos(point.latitude_rad);
  const double so = std::sin(point.longitude_rad);
  const double co = std::cos(point.longitude_rad);
  return {{-so, co, 0.0}, {-sl * co, -sl * so, cl}, {cl * co, cl * so, sl}};
}

Vec3 to_enu(const EnuFrame& frame, Vec3 v) {
  return {dot(frame.east, v), dot(frame.north, v), dot(frame.up, v)};
}

}  // namespace rx::sim
