// The geometry of the pictures: local metres, the sky disc, round scales, error radii.
#include "conversions/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace rx {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

double radians(double degrees) {
  return degrees * kRadiansPerDegree;
}

// One second of arc at 47.5 degrees north on WGS-84: 30.8835 m of latitude, 20.9288 m
// of longitude (from the meridian and prime-vertical radii of curvature there).
TEST(EastNorthMetres, ASecondOfArcInEachDirection) {
  const double lat = radians(47.5);
  const double lon = radians(8.5);
  const double second = radians(1.0 / 3600.0);
  const EastNorth north = east_north_metres(lat + second, lon, lat, lon);
  EXPECT_NEAR(north.north, 30.8835, 0.0005);
  EXPECT_NEAR(north.east, 0.0, 1e-9);
  const EastNorth west = east_north_metres(lat, lon - second, lat, lon);
  EXPECT_NEAR(west.east, -20.9288, 0.0005);
  EXPECT_NEAR(west.north, 0.0, 1e-9);
  const EastNorth same = east_north_metres(lat, lon, lat, lon);
  EXPECT_EQ(same.east, 0.0);
  EXPECT_EQ(same.north, 0.0);
}

// Across the 180-degree meridian a point a little west of the origin is west of it.
TEST(EastNorthMetres, TakesTheShortWayRoundTheDateLine) {
  const double lat = radians(-17.0);
  const EastNorth e = east_north_metres(lat, radians(-179.9999), lat, radians(179.9999));
  EXPECT_GT(e.east, 0.0);
  EXPECT_LT(e.east, 25.0);
  const EastNorth w = east_north_metres(lat, radians(179.9999), lat, radians(-179.9999));
  EXPECT_LT(w.east, 0.0);
  EXPECT_GT(w.east, -25.0);
}

TEST(SkyDiscPoint, ZenithAtTheCentreHorizonOnTheUnitCircleNorthUpEastRight) {
  struct Case {
    double azimuth, elevation, x, y;
  };
  const Case cases[] = {
      {0, 90, 0, 0},         {123, 90, 0, 0},        {0, 0, 0, 1},
      {90, 0, 1, 0},         {180, 0, 0, -1},        {270, 0, -1, 0},
      {90, 30, 2.0 / 3, 0},  {180, 60, 0, -1.0 / 3}, {45, 45, 0.3536, 0.3536},
      {0, -10, 0, 10.0 / 9}, {360, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.azimuth << "/" << c.elevation);
    const DiscPoint p = sky_disc_point(c.azimuth, c.elevation);
    EXPECT_NEAR(p.x, c.x, 1e-4);
    EXPECT_NEAR(p.y, c.y, 1e-4);
  }
}

TEST(RoundScale, TheNextOneTwoOrFiveAtOrAboveTheNeed) {
  struct Case {
    double at_least, smallest, expected;
  };
  const Case cases[] = {
      {0.0, 0.1, 0.1},   {0.05, 0.1, 0.1},    {0.1, 0.1, 0.1},      {0.11, 0.1, 0.2},
      {0.3, 0.1, 0.5},   {1.0, 0.1, 1.0},     {1.01, 0.1, 2.0},     {2.0, 0.1, 2.0},
      {3.0, 0.1, 5.0},   {4.9, 0.1, 5.0},     {5.1, 0.1, 10.0},     {7.0, 0.1, 10.0},
      {19.0, 0.1, 20.0}, {230.0, 0.1, 500.0}, {501.0, 0.1, 1000.0}, {-4.0, 0.1, 0.1},
      {NAN, 0.1, 0.1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(round_scale(c.at_least, c.smallest), c.expected) << c.at_least;
  }
}

TEST(CircularErrors, NearestRankOfTheDistances) {
  std::vector<double> none;
  EXPECT_EQ(circular_errors(none).cep50, 0.0);
  EXPECT_EQ(circular_errors(none).cep95, 0.0);

  std::vector<double> one = {3.5};
  EXPECT_EQ(circular_errors(one).cep50, 3.5);
  EXPECT_EQ(circular_errors(one).cep95, 3.5);

  // 1..20 in a scrambled order: 50% of 20 is the 10th, 95% the 19th.
  std::vector<double> twenty;
  for (int k = 0; k < 20; ++k) twenty.push_back((k * 7) % 20 + 1);
  const CircularErrors e = circular_errors(twenty);
  EXPECT_EQ(e.cep50, 10.0);
  EXPECT_EQ(e.cep95, 19.0);

  // Three points: ceil(1.5) = 2nd, ceil(2.85) = 3rd.
  std::vector<double> three = {9.0, 1.0, 4.0};
  EXPECT_EQ(circular_errors(three).cep50, 4.0);
  EXPECT_EQ(circular_errors(three).cep95, 9.0);
}

}  // namespace
}  // namespace rx
