// The sky plot: the visible list at its azimuths and elevations, round on the screen.
#include "pages/sky_plot_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "golden.h"
#include "page_fixture.h"
#include "platform/cell_style.h"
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
Found find_label(const Screen& screen, const std::string& label, int last_row = 17) {
  for (int row = 1; row <= last_row; ++row) {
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

// A list that has come, at the receiver's time of the last position.
void live_list(SatelliteVisibility& v) {
  twelve_in_view(v);
  v.received = true;
  v.time = ListTime{true, 14, 7, 9};
}

TEST(SkyPlotPage, TwelveSatellitesWithEveryHealthCode) {
  PageFixture f;
  live_list(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(f.display.right_page, kSkyPlotPage);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("sky_plot_12", f.screen.text());

  // Healthy green, unhealthy on red, removed dim; the compass letters in the pane's
  // colours.
  struct Colour {
    const char* label;
    uint8_t fg, bg;
  };
  for (const Colour& c :
       {Colour{"2", kLightGreen, kBlue}, Colour{"19", kWhite, kRed}, Colour{"12", kDarkGray, kBlue},
        Colour{"1", kDarkGray, kBlue}, Colour{"N", kYellow, kBlue}}) {
    const Found at = find_label(f.screen, c.label);
    ASSERT_NE(at.row, 0) << c.label;
    EXPECT_EQ(f.screen.cell(at.column, at.row).fg, c.fg) << c.label;
    EXPECT_EQ(f.screen.cell(at.column, at.row).bg, c.bg) << c.label;
  }
  // The title is written in the pane's own colours again.
  const size_t title = f.screen.row_bytes(18).find("* Sky Plot | *");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(f.screen.cell(static_cast<int>(title) + 1, 18).fg, kYellow);
}

// Without colours (a terminal of fewer than 8 colours, with or without dim) each health
// state looks different, and none like the plain rings and letters.
TEST(SkyPlotPage, EachHealthStateLooksDifferentWithoutColour) {
  PageFixture f;
  live_list(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  const Found healthy = find_label(f.screen, "2");
  const Found unhealthy = find_label(f.screen, "19");
  const Found removed = find_label(f.screen, "12");
  ASSERT_TRUE(healthy.row && unhealthy.row && removed.row);
  const Found places[] = {healthy, unhealthy, removed, {61, 2} /* a plain ring dot */};
  ASSERT_EQ(f.screen.cell(61, 2).ch, 250);
  for (const bool has_dim : {true, false}) {
    SCOPED_TRACE(has_dim ? "with dim" : "without dim");
    std::set<std::tuple<bool, bool, bool, bool>> looks;
    for (const Found& at : places) {
      const Cell& cell = f.screen.cell(at.column, at.row);
      const TerminalColours c = terminal_colours(cell.fg, cell.bg, 0, has_dim);
      looks.insert({c.bold, c.reverse, c.dim, c.underline});
    }
    EXPECT_EQ(looks.size(), std::size(places));
  }
}

// Satellites below the horizon are left out and counted; "in view" counts what is
// drawn; two in one place both show.
TEST(SkyPlotPage, BelowTheHorizonIsCountedAndSharedPlacesBothShow) {
  PageFixture f;
  live_list(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(pane_text(f.screen, 17).substr(0, 16), " 3 below horizon");
  EXPECT_EQ(pane_text(f.screen, 17).substr(29), " 9 in view");
  for (const char* hidden : {"24", "9", "27"}) EXPECT_EQ(find_label(f.screen, hidden, 16).row, 0);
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
  live_list(f.model.visibility);
  show_sky_plot_page(f.context, SkySource::visibility);
  SatelliteVisibility& v = f.model.visibility;
  v.time = ListTime{};
  v.count = 2;
  v.satellites[0] = sat(5, 54, 33, 0);
  v.satellites[1] = sat(6, -1, 300, 2);
  show_sky_plot_page(f.context, SkySource::visibility);
  expect_golden("sky_plot_2_over_12", f.screen.text());
  EXPECT_EQ(find_label(f.screen, "31").row, 0);
  EXPECT_NE(find_label(f.screen, "5").row, 0);
  EXPECT_NE(f.screen.row_bytes(18).find("* Sky Plot / *"), std::string::npos);
}

// The six-channel program draws the alert planning answer's list the same way, said
// to be a prediction for its date and time.
TEST(SkyPlotPage, SixChannelProgramDrawsTheSelectionList) {
  PageFixture f(true);
  SatelliteSelectionInfo& s = f.model.selection;
  s.month = 3;
  s.day = 14;
  s.year = 2027;
  s.hour = 9;
  s.minutes = 5;
  s.count = 6;
  s.satellites[0] = sat(3, 15, 20, 0);
  s.satellites[1] = sat(8, 44, 95, 0);
  s.satellites[2] = sat(11, 71, 200, 0);
  s.satellites[3] = sat(17, 8, 265, 2);
  s.satellites[4] = sat(22, 33, 330, 0);
  s.satellites[5] = sat(28, -12, 150, 0);
  live_list(f.model.visibility);  // not the list of this message
  show_sky_plot_page(f.context, SkySource::selection);
  expect_golden("sky_plot_selection_six_channel", f.screen.text());
  EXPECT_EQ(find_label(f.screen, "31").row, 0);
  EXPECT_EQ(pane_text(f.screen, 1), "Prediction         N    3/14/2027  9:05");
}

// The top row says which list is shown and the time it is for.
TEST(SkyPlotPage, TheTopRowSaysWhichListAndItsTime) {
  struct Case {
    const char* name;
    SkySource source;
    ListTime live_time;
    uint8_t month, day, hour, minutes;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"live", SkySource::visibility, {true, 0, 0, 5}, 0, 0, 0, 0, "Live list", "at 00:00:05"},
      {"live, no time", SkySource::visibility, {}, 0, 0, 0, 0, "Live list", "time not known"},
      {"prediction", SkySource::selection, {}, 12, 31, 23, 59, "Prediction", "12/31/2027 23:59"},
      {"prediction, bad date",
       SkySource::selection,
       {},
       13,
       1,
       0,
       0,
       "Prediction",
       "date not valid"},
      {"prediction, bad time",
       SkySource::selection,
       {},
       1,
       1,
       99,
       255,
       "Prediction",
       "date not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageFixture f;
    live_list(f.model.visibility);
    f.model.visibility.time = c.live_time;
    SatelliteSelectionInfo& s = f.model.selection;
    s.month = c.month;
    s.day = c.day;
    s.year = 2027;
    s.hour = c.hour;
    s.minutes = c.minutes;
    show_sky_plot_page(f.context, c.source);
    const std::string top = pane_text(f.screen, 1);
    EXPECT_EQ(top.substr(0, std::strlen(c.left)), c.left);
    EXPECT_EQ(top.size(), 39u);
    EXPECT_EQ(top.substr(39 - std::strlen(c.right)), c.right);
    EXPECT_EQ(top[19], 'N');
  }
}

// Before any list has come the plot shows its rings and says what it waits for.
TEST(SkyPlotPage, BeforeAnyListTheRingsAndWhatItWaitsFor) {
  PageFixture f;
  show_sky_plot_page(f.context, SkySource::visibility);
  expect_golden("sky_plot_waiting", f.screen.text());
  EXPECT_EQ(pane_text(f.screen, 1).substr(0, 11), "No list yet");
  EXPECT_EQ(pane_text(f.screen, 17).substr(0, 15), " Waiting for Bb");
  EXPECT_EQ(f.screen.cell(60, 9).ch, '+');
}

// Entries that are no place in the sky (SVID 0, an elevation past the zenith, an
// azimuth past a full turn) are left off and counted; a count beyond the list and any
// value stay inside the pane.
TEST(SkyPlotPage, EntriesThatAreNoPlaceAreLeftOffAndCounted) {
  PageFixture f;
  SatelliteVisibility& v = f.model.visibility;
  v.received = true;
  v.count = 7;
  v.satellites[0] = sat(5, 91, 10, 0);
  v.satellites[1] = sat(6, 100, 10, 0);
  v.satellites[2] = sat(7, 127, 10, 0);
  v.satellites[3] = sat(0, 45, 100, 0);
  v.satellites[4] = sat(8, 30, 361, 0);
  v.satellites[5] = sat(9, 90, 0, 0);  // the zenith itself is a place
  v.satellites[6] = sat(10, -91, 0, 0);
  show_sky_plot_page(f.context, SkySource::visibility);
  for (const char* hidden : {"5", "6", "7", "0", "8", "10"}) {
    EXPECT_EQ(find_label(f.screen, hidden, 15).row, 0) << hidden;
  }
  EXPECT_EQ(find_label(f.screen, "9").row, 9);
  EXPECT_EQ(pane_text(f.screen, 16).substr(26), "6 bad entries");
  EXPECT_EQ(pane_text(f.screen, 17).substr(0, 16), " 0 below horizon");
  EXPECT_EQ(pane_text(f.screen, 17).substr(29), " 1 in view");

  v.count = 1;
  v.satellites[0] = sat(0, 10, 10, 0);
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(pane_text(f.screen, 16).substr(28), "1 bad entry");

  for (auto& s : v.satellites) s = sat(37, 88, 65535, 7);
  v.satellites[3] = sat(37, 45, 200, 7);
  v.count = 255;
  show_sky_plot_page(f.context, SkySource::visibility);
  EXPECT_EQ(pane_text(f.screen, 17).substr(29), " 1 in view");
  EXPECT_EQ(pane_text(f.screen, 16).substr(25), "11 bad entries");
  for (int row = 1; row <= 17; ++row) {
    EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;  // the frame line stays
    EXPECT_EQ(f.screen.cell(80, row).ch, ' ') << row;
  }
}

}  // namespace
}  // namespace rx
