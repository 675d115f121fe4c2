// Earth-centred coordinates and the local east/north/up frame, against figures of the
// WGS-84 ellipsoid computed apart from the code (radii of curvature, the axes).
#include "conversions/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rx {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

double radians(double degrees) {
  return degrees * kRadiansPerDegree;
}

TEST(Geodesy, EarthCentredCoordinatesAndBackAgain) {
  const Ecef equator = ecef_of(0, 0, 0);
  EXPECT_DOUBLE_EQ(equator.x, 6378137.0);
  EXPECT_NEAR(equator.y, 0.0, 1e-9);
  const Ecef pole = ecef_of(radians(90), radians(123), 10.0);
  EXPECT_NEAR(pole.x, 0.0, 1e-6);
  EXPECT_NEAR(pole.y, 0.0, 1e-6);
  EXPECT_NEAR(pole.z, 6356752.314245 + 10.0, 1e-5);  // the semi-minor axis
  struct Case {
    double lat, lon, height;
  };
  const Case cases[] = {{47.5, 8.5, 400},   {-33.9, 151.2, 50},    {89.9999, -45, 0},
                        {-90, 0, 2800},     {0, 180, -30},         {0, -179.9999, 0},
                        {60, 179.99999, 0}, {-17.0, -120.0, 8848}, {90, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lat);
    const Geodetic g = geodetic_of(ecef_of(radians(c.lat), radians(c.lon), c.height));
    EXPECT_NEAR(g.latitude, radians(c.lat), 1e-11);  // well under a millimetre
    if (std::fabs(c.lat) < 90) {
      EXPECT_NEAR(std::remainder(g.longitude - radians(c.lon), 2 * std::numbers::pi), 0.0, 1e-11);
    }
    EXPECT_NEAR(g.height, c.height, 1e-4);
  }
}

// One second of arc on the ellipsoid at 47.5 degrees north: 30.8835 m of latitude,
// 20.9288 m of longitude (the meridian and prime-vertical radii of curvature there).
TEST(Geodesy, ASecondOfArcInEachDirectionInTheLocalFrame) {
  const double lat = radians(47.5);
  const double lon = radians(8.5);
  const double second = radians(1.0 / 3600.0);
  const LocalFrame frame(ecef_of(lat, lon, 0));
  const Enu north = frame.enu_of(ecef_of(lat + second, lon, 0));
  EXPECT_NEAR(north.north, 30.8835, 0.0005);
  EXPECT_NEAR(north.east, 0.0, 1e-9);
  EXPECT_NEAR(north.up, 0.0, 0.001);  // the surface curves away by 0.07 mm
  const Enu west = frame.enu_of(ecef_of(lat, lon - second, 0));
  EXPECT_NEAR(west.east, -20.9288, 0.0005);
  EXPECT_NEAR(west.north, 0.0, 0.001);
  const Enu above = frame.enu_of(ecef_of(lat, lon, 10));
  EXPECT_NEAR(above.up, 10.0, 1e-6);
  EXPECT_NEAR(std::hypot(above.east, above.north), 0.0, 1e-6);
  EXPECT_NEAR(frame.geodetic().latitude, lat, 1e-12);
}

// Across the 180-degree meridian a point a little west of the origin is west of it, and
// at a pole the frame is a plane like any other: a ring round it stays a ring.
TEST(Geodesy, TheDateLineAndThePoles) {
  const double lat = radians(-17.0);
  const LocalFrame east_side(ecef_of(lat, radians(179.9999), 0));
  const Enu e = east_side.enu_of(ecef_of(lat, radians(-179.9999), 0));
  EXPECT_NEAR(e.east, 21.2972, 0.001);  // 0.0002 degrees of longitude at 17 south
  EXPECT_NEAR(e.north, 0.0, 0.001);
  const LocalFrame west_side(ecef_of(lat, radians(-179.9999), 0));
  EXPECT_NEAR(west_side.enu_of(ecef_of(lat, radians(179.9999), 0)).east, -21.2972, 0.001);

  for (double pole : {90.0, -90.0}) {
    SCOPED_TRACE(pole);
    const LocalFrame frame(ecef_of(radians(pole), 0, 0));
    // 0.000899 degrees of latitude from the pole: 100.413 m (radius of curvature a^2/b).
    const double ring = radians(pole > 0 ? 90 - 0.000899 : -90 + 0.000899);
    for (int k = 0; k < 8; ++k) {
      const Enu p = frame.enu_of(ecef_of(ring, radians(45.0 * k - 180), 0));
      EXPECT_NEAR(std::hypot(p.east, p.north), 100.413, 0.001);
      EXPECT_NEAR(p.up, 0.0, 0.001);
    }
  }
}

TEST(Geodesy, TheMeanOfEarthCentredPoints) {
  EcefMean mean;
  EXPECT_EQ(mean.count(), 0u);
  mean.add({1, 2, 3});
  mean.add({3, 4, 5});
  EXPECT_EQ(mean.count(), 2u);
  EXPECT_DOUBLE_EQ(mean.mean().x, 2.0);
  EXPECT_DOUBLE_EQ(mean.mean().y, 3.0);
  EXPECT_DOUBLE_EQ(mean.mean().z, 4.0);
}

}  // namespace
}  // namespace rx
