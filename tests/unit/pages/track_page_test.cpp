// The track page: the fix history as a plan view around its mean.
#include "pages/track_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"
#include "platform/text_cell.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;
using testing::pane_text;

constexpr double kOriginLatitude = 47.5 * std::numbers::pi / 180.0;
constexpr double kOriginLongitude = 8.5 * std::numbers::pi / 180.0;
// Metres per radian there (meridian and prime-vertical radii of curvature).
constexpr double kNorthMetresPerRadian = 30.883496882180985 * 3600.0 * 180.0 / std::numbers::pi;
constexpr double kEastMetresPerRadian = 20.928768700355306 * 3600.0 * 180.0 / std::numbers::pi;

// A fix `east` and `north` metres from the origin.
Fix fix_at(double east, double north) {
  Fix fix;
  fix.latitude = kOriginLatitude + north / kNorthMetresPerRadian;
  fix.longitude = kOriginLongitude + east / kEastMetresPerRadian;
  fix.message = msg::Ba;
  return fix;
}

ReferencePoint reference_at(double east, double north) {
  const Fix fix = fix_at(east, north);
  return {fix.latitude, fix.longitude, 400.0};
}

// A static survey's wander: a loose spiral out from 100 m east, 40 m north of the
// origin, ending 6 m from where it began.
void spiral(FixHistory& fixes, int count) {
  for (int k = 0; k < count; ++k) {
    const double angle = k * 0.5;
    const double radius = 0.15 * k;
    fixes.add(fix_at(100.0 + radius * std::cos(angle), 40.0 + radius * std::sin(angle)));
  }
}

TEST(TrackView, CentresOnTheMeanAndPicksARoundScaleThatFits) {
  FixHistory fixes;
  for (const auto& [e, n] : {std::pair{-10.0, 0.0}, {10.0, 0.0}, {0.0, 5.0}, {0.0, -5.0}}) {
    fixes.add(fix_at(50.0 + e, 20.0 + n));
  }
  TrackView view;
  make_track_view(fixes, 19, 7, view);
  ASSERT_EQ(view.count, 4u);
  EXPECT_NEAR(view.offsets[0].east, -10.0, 0.01);
  EXPECT_NEAR(view.offsets[1].east, 10.0, 0.01);
  EXPECT_NEAR(view.offsets[2].north, 5.0, 0.01);
  EXPECT_NEAR(view.offsets[3].north, -5.0, 0.01);
  EXPECT_NEAR(view.offsets[3].east, 0.0, 0.01);
  // 10 m over 19 columns needs 0.53 m, 5 m over 7 rows of 2 columns 0.36 m: 1 m.
  EXPECT_DOUBLE_EQ(view.metres_per_column, 1.0);
  EXPECT_NEAR(view.errors.cep50, 5.0, 0.01);
  EXPECT_NEAR(view.errors.cep95, 10.0, 0.01);
  EXPECT_FALSE(view.has_reference);

  // A spread of 120 m north needs 120 / 14 = 8.6 m per column: 10.
  fixes.add(fix_at(50.0, 140.0));
  fixes.reference = reference_at(0.0, 0.0);
  make_track_view(fixes, 19, 7, view);
  EXPECT_DOUBLE_EQ(view.metres_per_column, 10.0);
  ASSERT_TRUE(view.has_reference);
  EXPECT_NEAR(view.reference.east, -50.0, 0.01);
  EXPECT_NEAR(view.reference.north, -44.0, 0.01);
}

TEST(TrackView, OneFixOrManyInOnePlaceGetTheSmallestScale) {
  FixHistory fixes;
  TrackView view;
  make_track_view(fixes, 19, 7, view);
  EXPECT_EQ(view.count, 0u);
  fixes.add(fix_at(3.0, 4.0));
  make_track_view(fixes, 19, 7, view);
  EXPECT_EQ(view.count, 1u);
  EXPECT_DOUBLE_EQ(view.metres_per_column, 0.1);
  EXPECT_EQ(view.errors.cep50, 0.0);
  for (int k = 0; k < 30; ++k) fixes.add(fix_at(3.0, 4.0));
  make_track_view(fixes, 19, 7, view);
  EXPECT_DOUBLE_EQ(view.metres_per_column, 0.1);
  EXPECT_NEAR(view.offsets[30].east, 0.0, 1e-6);
}

Fix fix_at_degrees(double latitude, double longitude) {
  Fix fix;
  fix.latitude = latitude * std::numbers::pi / 180.0;
  fix.longitude = longitude * std::numbers::pi / 180.0;
  fix.message = msg::Ba;
  return fix;
}

// Round a pole and across the 180-degree meridian the plot keeps the scatter's shape:
// a ring of 100 m round the North Pole is a ring with both radii 100 m, a line of 1 km
// through the pole one straight line, and fixes either side of the meridian of 180
// degrees a few metres apart.
TEST(TrackView, KeepsItsShapeRoundThePoleAndAcrossTheDateLine) {
  // 0.000899 degrees from the pole: 100.41 m.
  constexpr double kRing = 100.41;
  FixHistory ring;
  for (int k = 0; k < 8; ++k) ring.add(fix_at_degrees(90 - 0.000899, -180 + 45.0 * k));
  TrackView view;
  make_track_view(ring, 19, 7, view);
  ASSERT_EQ(view.count, 8u);
  for (size_t i = 0; i < view.count; ++i) {
    EXPECT_NEAR(std::hypot(view.offsets[i].east, view.offsets[i].north), kRing, 0.01) << i;
  }
  EXPECT_NEAR(view.errors.cep50, kRing, 0.01);
  EXPECT_NEAR(view.errors.cep95, kRing, 0.01);
  EXPECT_DOUBLE_EQ(view.metres_per_column, 10.0);  // 100 m over 7 rows of 2 columns

  // Along the meridian of 180 degrees up to the pole, and on down that of 0 degrees.
  FixHistory line;
  for (int k = -5; k <= 5; ++k) {
    line.add(fix_at_degrees(90 - 0.000899 * std::abs(k), k < 0 ? 180.0 : 0.0));
  }
  make_track_view(line, 19, 7, view);
  const EastNorth first = view.offsets[0];
  const EastNorth last = view.offsets[10];
  const double length = std::hypot(last.east - first.east, last.north - first.north);
  EXPECT_NEAR(length, 10 * kRing, 0.1);
  for (size_t i = 0; i < view.count; ++i) {
    const EastNorth& p = view.offsets[i];
    // The distance from the line through the two ends.
    const double off_line = ((last.east - first.east) * (p.north - first.north) -
                             (last.north - first.north) * (p.east - first.east)) /
                            length;
    EXPECT_NEAR(off_line, 0.0, 0.01) << i;
  }

  // 0.0002 degrees of longitude at 17 degrees south is 21.30 m.
  FixHistory date_line;
  for (int k = 0; k < 6; ++k) date_line.add(fix_at_degrees(-17.0, k % 2 ? 179.9999 : -179.9999));
  make_track_view(date_line, 19, 7, view);
  for (size_t i = 0; i < view.count; ++i) {
    EXPECT_NEAR(std::fabs(view.offsets[i].east), 10.65, 0.01) << i;
    EXPECT_NEAR(view.offsets[i].north, 0.0, 0.01) << i;
    EXPECT_EQ(view.offsets[i].east > 0, i % 2 == 0) << i;  // -179.9999 is the east side
  }
  EXPECT_NEAR(view.errors.cep95, 10.65, 0.01);
  EXPECT_DOUBLE_EQ(view.metres_per_column, 1.0);
}

TEST(TrackPage, ASpiralWithTheReferencePoint) {
  PageFixture f;
  spiral(f.model.fixes, 60);
  f.model.fixes.reference = reference_at(97.0, 43.0);
  show_track_page(f.context);
  EXPECT_EQ(f.display.right_page, kTrackPage);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("track_spiral", f.screen.text());

  // The newest fix stands out; the reference point too.
  const std::string plot = f.screen.text();
  int newest = 0, reference = 0;
  for (int row = 1; row <= 15; ++row) {
    for (int column = 41; column <= 79; ++column) {
      const Cell& cell = f.screen.cell(column, row);
      if (cell.ch == 'X') {
        ++newest;
        EXPECT_EQ(cell.fg, kLightCyan);
      }
      if (cell.ch == 'R') {
        ++reference;
        EXPECT_EQ(cell.fg, kLightMagenta);
      }
    }
  }
  EXPECT_EQ(newest, 1);
  EXPECT_EQ(reference, 1);
}

// The six-channel program shows the same page; a reference point beyond the plot is
// left out rather than drawn at its edge.
TEST(TrackPage, SixChannelProgramWithTheReferenceOffThePlot) {
  PageFixture f(true);
  for (int k = 0; k < 12; ++k) f.model.fixes.add(fix_at(0.3 * (k % 4), -0.2 * (k / 4)));
  f.model.fixes.reference = reference_at(250.0, -80.0);
  show_track_page(f.context);
  expect_golden("track_six_channel_build", f.screen.text());
  EXPECT_EQ(f.screen.text().find('R'), f.screen.text().find("Response"));
}

TEST(TrackPage, NoFixesYetAndAfterMoreThanTheHistoryHolds) {
  PageFixture f;
  show_track_page(f.context);
  EXPECT_EQ(pane_text(f.screen, 16), "No fixes yet");
  EXPECT_EQ(pane_text(f.screen, 17), "");
  EXPECT_NE(f.screen.row_bytes(18).find("* Track | *"), std::string::npos);

  spiral(f.model.fixes, 620);
  show_track_page(f.context);
  EXPECT_NE(pane_text(f.screen, 16).find("500 fixes"), std::string::npos);
  EXPECT_EQ(pane_text(f.screen, 16).substr(0, 2), "X ");
  EXPECT_NE(pane_text(f.screen, 17).find(" m per column  CEP50 "), std::string::npos);
  EXPECT_NE(f.screen.row_bytes(18).find("* Track / *"), std::string::npos);

  // A shorter history drawn over a longer one leaves none of it.
  PageFixture g;
  spiral(g.model.fixes, 620);
  show_track_page(g.context);
  g.model.fixes = {};
  show_track_page(g.context);
  for (int row = 1; row <= 15; ++row) EXPECT_EQ(pane_text(g.screen, row), "") << row;
}

// One fix is "1 fix"; an offset that rounds to nothing has no minus sign.
TEST(TrackPage, OneFixAndOffsetsThatRoundToNothing) {
  PageFixture f;
  f.model.fixes.add(fix_at(3.0, 4.0));
  show_track_page(f.context);
  EXPECT_EQ(pane_text(f.screen, 16), "X +0.0 m E  +0.0 m N              1 fix");

  PageFixture g;
  g.model.fixes.add(fix_at(0.03, 0.02));
  g.model.fixes.add(fix_at(-0.03, -0.02));
  show_track_page(g.context);
  EXPECT_EQ(pane_text(g.screen, 16), "X +0.0 m E  +0.0 m N            2 fixes");
}

// Spreads of kilometres are told in kilometres, and the text rows stay inside the pane
// whatever the figures.
TEST(TrackPage, WideSpreadsAreToldInKilometres) {
  PageFixture f;
  f.model.fixes.add(fix_at(-90000.0, 30000.0));
  f.model.fixes.add(fix_at(95000.0, -40000.0));
  show_track_page(f.context);
  // East and north about the mean, not on a grid of latitude and longitude: the two
  // fixes 185 km apart east to west at 47.8 and 47.1 degrees north.
  EXPECT_EQ(pane_text(f.screen, 16), "X +92.6 km E  -35.0 km N        2 fixes");
  // On a kilometre scale each radius says its unit, the scale said shorter to make room.
  EXPECT_EQ(pane_text(f.screen, 17), "5 km/column CEP50 99.0 km CEP95 99.0 km");

  // Most fixes close together and a few far off: a scale in kilometres, both radii in
  // metres, said so.
  PageFixture g;
  for (int k = 0; k < 95; ++k) g.model.fixes.add(fix_at(0.1 * (k % 7), 0.1 * (k % 5)));
  for (int k = 0; k < 5; ++k) g.model.fixes.add(fix_at(0.0, 3300.0));
  show_track_page(g.context);
  EXPECT_EQ(pane_text(g.screen, 17), "0.5 km/column  CEP50 165 m  CEP95 165 m");

  // From one end of the world to the other: cut at the pane's edge, never wrapped.
  f.model.fixes.add(fix_at(-9e6, 9e6));
  f.model.fixes.add(fix_at(9e6, -9e6));
  std::string below;
  for (int row = 19; row <= 25; ++row) below += f.screen.row_text(row);
  show_track_page(f.context);
  std::string after;
  for (int row = 19; row <= 25; ++row) after += f.screen.row_text(row);
  EXPECT_EQ(after, below);
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
    EXPECT_EQ(f.screen.cell(80, row).ch, ' ') << row;
  }
}

}  // namespace
}  // namespace rx
