#pragma once
// Positions on the WGS-84 ellipsoid in Earth-centred, Earth-fixed coordinates and in a
// local east/north/up frame: what the pictures measure fixes in, so that a scatter round
// a pole or across the 180-degree meridian keeps its shape. Angles in radians, lengths
// in metres. Pure functions.

#include <cstddef>

namespace rx {

struct Ecef {
  double x = 0.0, y = 0.0, z = 0.0;  // metres from the Earth's centre; z to the north pole
};

struct Geodetic {
  double latitude = 0.0, longitude = 0.0, height = 0.0;  // height above the ellipsoid
};

struct Enu {
  double east = 0.0, north = 0.0, up = 0.0;
};

Ecef ecef_of(double latitude, double longitude, double height);
// The latitude, longitude and height of a point (Bowring's formula: well under a
// millimetre within a few kilometres of the surface). On the axis the longitude is 0.
Geodetic geodetic_of(const Ecef& point);

// The east/north/up frame at a point: up along the ellipsoid's normal there, north
// along its meridian towards the north pole. On the axis, where the longitude is taken
// as 0, north is the way the meridian of 0 degrees runs on across the pole and east
// the way to 90 degrees east, as at any point of that meridian.
class LocalFrame {
 public:
  LocalFrame() = default;
  explicit LocalFrame(const Ecef& origin);
  Enu enu_of(const Ecef& point) const;
  const Ecef& origin() const { return origin_; }
  // The origin's latitude, longitude and height.
  const Geodetic& geodetic() const { return geodetic_; }

 private:
  Ecef origin_;
  Geodetic geodetic_;
  double sin_lat_ = 0.0, cos_lat_ = 1.0, sin_lon_ = 0.0, cos_lon_ = 1.0;
};

// The mean of points in Earth-centred coordinates, added one by one.
class EcefMean {
 public:
  void add(const Ecef& point) {
    sum_.x += point.x;
    sum_.y += point.y;
    sum_.z += point.z;
    ++count_;
  }
  Ecef mean() const;
  size_t count() const { return count_; }

 private:
  Ecef sum_;
  size_t count_ = 0;
};

}  // namespace rx
