#pragma once
// Earth geometry of the simulated receiver: WGS-84 geodetic and earth-centred,
// earth-fixed coordinates and the local east-north-up frame.
#include <cmath>

namespace rx::sim {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180.0;
inline constexpr double kWgs84SemiMajorM = 6378137.0;
inline constexpr double kWgs84InverseFlattening = 298.257223563;
inline constexpr double kSpeedOfLightMps = 299792458.0;
inline constexpr double kL1FrequencyHz = 1575.42e6;
inline constexpr double kL1WavelengthM = kSpeedOfLightMps / kL1FrequencyHz;

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double k, Vec3 a) {
  return {k * a.x, k * a.y, k * a.z};
}
inline double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double norm(Vec3 a) {
  return std::sqrt(dot(a, a));
}

struct Geodetic {
  double latitude_rad = 0.0;
  double longitude_rad = 0.0;
  double height_m = 0.0;  // above the ellipsoid
};

// Unit vectors of the local frame at a point, in earth-fixed axes.
struct EnuFrame {
  Vec3 east;
  Vec3 north;
  Vec3 up;
};

Vec3 geodetic_to_ecef(const Geodetic& point);
EnuFrame enu_frame(const Geodetic& point);
// Components of an earth-fixed vector in the local frame (x east, y north, z up).
Vec3 to_enu(const EnuFrame& frame, Vec3 v);

// Radii of curvature at a latitude: meridian (north-south) and prime vertical.
double meridian_radius_m(double latitude_rad);
double prime_vertical_radius_m(double latitude_rad);

}  // namespace rx::sim
