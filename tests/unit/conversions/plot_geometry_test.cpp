// The geometry of the pictures: the sky disc, round scales, error radii.
#include "conversions/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rx {
namespace {

TEST(SkyDiscPoint, ZenithAtTheCentreHorizonOnTheUnitCircleNorthUpEastRight) {
  struct Case {
    double azimuth, elevation, x, y;
  };
  // The distance from the centre is (90 - elevation) / 90: elevation 30 gives 60/90 = 2/3, and -10
  // gives 10/9, outside the circle rather than held at its edge. Azimuth turns clockwise from
  // north, so x goes with its sine and y with its cosine.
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
  // An exact step stays as it is, while 1.01 moves on to 2 and 5.1 to 10. Zero, negative needs and
  // NAN all give the smallest scale.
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
  // 7 and 20 share no factor, so the values run 1, 8, 15, 2 and so on, and each of 1 to 20 comes
  // exactly once.
  for (int k = 0; k < 20; ++k) twenty.push_back((k * 7) % 20 + 1);
  const CircularErrors e = circular_errors(twenty);
  EXPECT_EQ(e.cep50, 10.0);
  EXPECT_EQ(e.cep95, 19.0);

  // Three points: ceil(1.5) = 2nd, ceil(2.85) = 3rd.
  std::vector<double> three = {9.0, 1.0, 4.0};
  // The same vector is passed twice, so the second answer must hold in whatever order the first
  // call leaves the points.
  EXPECT_EQ(circular_errors(three).cep50, 4.0);
  EXPECT_EQ(circular_errors(three).cep95, 9.0);
}

}  // namespace
}  // namespace rx
