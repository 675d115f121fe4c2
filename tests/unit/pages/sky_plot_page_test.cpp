// The sky plot: the visible list at its azimuths and elevations, round on the screen.
#include "pages/sky_plot_page.h"

#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "page_fixture.h"
#include "platform/text_cell.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;
using testing::pane_text;

VisibleSatellite sat(uint8_t svid, int8_t elevation, uint16_t azimuth, uint8_t health) {
  VisibleSatellite s;
  s.svid = svid;
  s.elevation = elevation;
  s.azimuth = azimuth;
  s.health = health;
  return s;
}

// Twelve in view: three below the horizon, one at the zenith, one on the horizon, two
// sharing a place, one unhealthy and two removed.
void twelve_in_view(SatelliteVisibility& v) {
  v.count = 12;
  v.satellites = {
      sat(2, 67, 45, 0),      sat(7, 41, 312, 0),  sat(14, 12, 187, 0), sat(19, 5, 98, 2),
      sat(24, -3, 270, 0),    sat(31, 78, 3, 0),   sat(1, 0, 0, 1),     sat(9, -90, 359, 0),
      sat(12, 90, 180, 0xFF), sat(16, 23, 131, 0), sat(27, -5, 245, 0), sat(32, 23, 131, 0),
  };
}

// The screen column and row of a label's first cell, or (0, 0) when it is not there.
struct Found {
  int column = 0;
  int row = 0;
};
Found find_label(const Screen& screen, const std::string& label) {
  for (int row = 1; row <= 17; ++row) {
    const std::string text = screen.row_bytes(row);
    for (size_t at = text.find(label, 40); at != std::string::npos; at = text.find(label, at + 1)) {
      const bool alone_before = at == 40 || !std::isdigit(static_cast<unsigned char>(text[at - 1]));
      const size_t after = at + label.size();
      const bool alone_after =
          after >= text.size() || !std::isdigit(static_cast<unsigned char>(text[after]));
      if (alone_before && alone_after) return {static_cast<int>(at) + 1, row};
    }
  }
  return {};
}

// North up, east right, the horizon ring twice as wide in columns as it is high in
// rows, so that it is round on a terminal whose cells are twice as high as wide.
TEST(SkyPlotCell, NorthUpEastRightAndAspectCorrected) {
  struct Case {
    double azimuth, elevation, column;
    int row;
  };
  const Case cases[] = {
      {0, 90, 20, 9},      {0, 0, 20, 2},  {90, 0, 34, 9},     {180, 0, 20, 16},     {270, 0, 6, 9},
      {90, 30, 29.333, 9}, {0, 60, 20, 7}, {45, 0, 29.899, 4}, {225, 45, 15.05, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.azimuth << "/" << c.elevation);
    const PlotCell cell = sky_plot_cell(c.azimuth, c.elevation, 20, 9, 7);
    EXPECT_NEAR(cell.column, c.column, 0.001);
    EXPECT_EQ(cell.row, c.row);
  }
}

TEST(SkyPlotPage, TwelveSatellitesWithEveryHealthCode) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(f.display.right_page, kSkyPlotPage);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("sky_plot_12", f.screen.text());

  // Healthy green, unhealthy red, removed dim; the compass letters in the pane's colour.
  struct Colour {
    const char* label;
    uint8_t fg;
  };
  for (const Colour& c : {Colour{"2", kLightGreen}, Colour{"19", kLightRed},
                          Colour{"12", kDarkGray}, Colour{"1", kDarkGray}, Colour{"N", kYellow}}) {
    const Found at = find_label(f.screen, c.label);
    ASSERT_NE(at.row, 0) << c.label;
    EXPECT_EQ(f.screen.cell(at.column, at.row).fg, c.fg) << c.label;
    EXPECT_EQ(f.screen.cell(at.column, at.row).bg, kBlue) << c.label;
  }
  // The title is written in the pane's own colours again.
  const size_t title = f.screen.row_bytes(18).find("* Sky Plot | *");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(f.screen.cell(static_cast<int>(title) + 1, 18).fg, kYellow);
}

// Satellites below the horizon are left out and counted; two in one place both show.
TEST(SkyPlotPage, BelowTheHorizonIsCountedAndSharedPlacesBothShow) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(pane_text(f.screen, 17).substr(0, 16), " 3 below horizon");
  EXPECT_NE(pane_text(f.screen, 17).find("12 in view"), std::string::npos);
  for (const char* hidden : {"24", "9", "27"}) EXPECT_EQ(find_label(f.screen, hidden).row, 0);
  const Found a = find_label(f.screen, "16");
  const Found b = find_label(f.screen, "32");
  ASSERT_NE(a.row, 0);
  ASSERT_NE(b.row, 0);
  EXPECT_LE(std::abs(a.column - b.column) + std::abs(a.row - b.row), 4);
  // The zenith satellite sits on the centre cross.
  EXPECT_EQ(find_label(f.screen, "12").row, 9);
}

// Each list redraws the whole plot: a satellite that leaves the list leaves the plot,
// and a shorter list leaves nothing of a longer one.
TEST(SkyPlotPage, ALaterListReplacesTheEarlierOne) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  SatelliteVisibility& v = f.model.visibility;
  v.count = 2;
  v.satellites[0] = sat(5, 54, 33, 0);
  v.satellites[1] = sat(6, -1, 300, 2);
  show_sky_plot_page(f.context, SkySource::visibility);
  expect_golden("sky_plot_2_over_12", f.screen.text());
  EXPECT_EQ(find_label(f.screen, "31").row, 0);
  EXPECT_NE(find_label(f.screen, "5").row, 0);
  EXPECT_NE(f.screen.row_bytes(18).find("* Sky Plot / *"), std::string::npos);
}

// The six-channel program draws the alert planning answer's list the same way.
TEST(SkyPlotPage, SixChannelProgramDrawsTheSelectionList) {
  PageFixture f(true);
  SatelliteSelectionInfo& s = f.model.selection;
  s.count = 6;
  s.satellites[0] = sat(3, 15, 20, 0);
  s.satellites[1] = sat(8, 44, 95, 0);
  s.satellites[2] = sat(11, 71, 200, 0);
  s.satellites[3] = sat(17, 8, 265, 2);
  s.satellites[4] = sat(22, 33, 330, 0);
  s.satellites[5] = sat(28, -12, 150, 0);
  twelve_in_view(f.model.visibility);  // not the list of this message
  show_sky_plot_page(f.context, SkySource::selection);
  expect_golden("sky_plot_selection_six_channel", f.screen.text());
  EXPECT_EQ(find_label(f.screen, "31").row, 0);
}

// A count beyond the list and elevations beyond the zenith stay inside the pane.
TEST(SkyPlotPage, OutOfRangeValuesStayInsideThePane) {
  PageFixture f;
  SatelliteVisibility& v = f.model.visibility;
  for (auto& s : v.satellites) s = sat(37, 127, 65535, 7);
  v.count = 255;
  const std::string left_before = f.screen.text().substr(0, 40);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_NE(pane_text(f.screen, 17).find("12 in view"), std::string::npos);
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;  // the frame line stays
    EXPECT_EQ(f.screen.cell(80, row).ch, ' ') << row;
  }
}

}  // namespace
}  // namespace rx
