// Waypoint, route and library response lines, and the navigation data page.
#include "pages/navigation_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;
using testing::response_rows;

// Names are kept in a fixed array. Value-initialising it first leaves zeros behind a short name,
// and the second loop condition cuts a longer one at kNameLength, so a name that fills the array
// has no terminating zero.
StoredName stored(const std::string& name) {
  StoredName out{};
  for (size_t i = 0; i < name.size() && i < kNameLength; ++i) out[i] = name[i];
  return out;
}

// Builds the expected text in the form response_rows reads it back, with one newline after each
// row, used or not. A single row "X" becomes "X\n\n\n", so a case also fails when text is left on
// a row its answer does not use.
std::string rows(const std::string& first, const std::string& second = "",
                 const std::string& third = "") {
  return first + "\n" + second + "\n" + third + "\n";
}

// One answer: `set` fills the model, `show` draws from it, and `name` labels a failure. `set` is a
// std::function so that a case can give either a shared sample function or its own lambda.
struct LineCase {
  const char* name;
  void (*show)(PageContext&);
  std::function<void(Model&)> set;
  std::string rows;  // rows 22..24, trailing blanks removed
};

void sample_waypoint(Model& m) {
  // The fields are scaled integers. Angles count thousandths of an arc second: 12500000 is 12500
  // seconds, or 3 degrees 28 minutes 20 seconds, and 421200000 is 117 * 3600000. Height, range and
  // bearing count hundredths, so 12345 is drawn as 123.45 and 9000 as 90.00.
  m.waypoint = WaypointRecord{.wp_number = 7,
                              .wp_name = stored("HOME"),
                              .stamp_month = 3,
                              .stamp_day = 9,
                              .stamp_year = 1994,
                              .stamp_hour = 14,
                              .stamp_minute = 5,
                              .wp_latitude = -12500000,
                              .wp_longitude = 421200000,
                              .wp_height = 12345,
                              .wp_height_type = 1,
                              .wp_datum = 47,
                              .wp_range = 100000,
                              .wp_bearing = 9000,
                              .wp_status = 0xA5,
                              .other_number = 65535,
                              .other_name = stored("ABCDEFGHIJKL")};
  // The add, insert, remove and deleted-route lines take their route from here, so the one sample
  // serves them as well as the waypoint lines.
  m.route.route_number = 2;
  m.route.route_name = stored("COAST");
}

void sample_route(Model& m) {
  m.route.route_number = 12;
  m.route.route_name = stored("");
  m.route.route_hour = 8;
  m.route.route_minute = 30;
  m.route.route_month = 7;
  m.route.route_day = 4;
  m.route.route_year = 1995;
  // The third name has twelve characters, to show that a long name is drawn whole next to its
  // neighbour. The fifth must not appear, because the line has room for wp0 to wp3.
  const char* names[] = {"A", "BB", "ABCDEFGHIJKL", "DDDD", "NOT SHOWN"};
  for (uint16_t k = 0; k < 5; ++k) {
    // k + 100 is computed as int, and narrowing it inside braces would not compile without the
    // cast.
    m.route.route_points[k] = {static_cast<uint16_t>(k + 100), stored(names[k])};
  }
}

TEST(NavigationLines, EachAnswerAsItsRows) {
  const std::vector<LineCase> cases = {
      {"Wa, south and east, MSL", show_waypoint_line, sample_waypoint,
       rows("Response: waypoint =     7 HOME  time stamp = 14:05 03/09/1994",
            "          lat = -03 28 20.000  lon = 117 00 00.000  hgt =   123.45 MSL",
            "          datum = 47  range =    1000.00  bearing =  90.00  status = A5")},
      {"Wa, north and west, GPS, 12-character name", show_waypoint_line,
       [](Model& m) {
         // Starts from the shared sample, so the fields not set below, such as the time stamp,
         // range and bearing, keep their expected text.
         sample_waypoint(m);
         m.waypoint.wp_name = stored("ABCDEFGHIJKL");
         m.waypoint.wp_latitude = 120600000;    // 33 30 00
         // One unit beyond 117 degrees west is a thousandth of an arc second, which must appear as
         // 00.001 and not be rounded away.
         m.waypoint.wp_longitude = -421200001;  // just west of 117
         // Half a unit below zero: the whole part is 0, yet the row must still carry the sign, as
         // -0.50.
         m.waypoint.wp_height = -50;
         m.waypoint.wp_height_type = 0;
         m.waypoint.wp_datum = 3;
         m.waypoint.wp_status = 0;
       },
       rows("Response: waypoint =     7 ABCDEFGHIJKL  time stamp = 14:05 03/09/1994",
            "          lat = 33 30 00.000  lon = -117 00 00.001  hgt =    -0.50 GPS",
            "          datum =  3  range =    1000.00  bearing =  90.00  status = 00")},
      {"Wc", show_leg_line, sample_waypoint,
       rows("Response: leg = start waypoint =     7 HOME",
            "                end waypoint   = 65535 ABCDEFGHIJKL")},
      {"Wd", show_deleted_waypoint_line, sample_waypoint,
       rows("Response: deleted waypoint =     7 HOME")},
      {"We", show_all_waypoints_deleted_line, sample_waypoint,
       rows("Response: All waypoints deleted")},
      {"Wf", show_add_waypoint_line, sample_waypoint,
       rows("Response: add waypoint to route = waypoint =     7 HOME",
            "                                  route    =     2 COAST")},
      {"Wg after", show_insert_waypoint_line, sample_waypoint,
       rows("Response: insert waypoint in route = inserted waypoint =     7 HOME",
            "          order = after  reference waypoint = 65535 ABCDEFGHIJKL",
            "          route =     2 COAST")},
      {"Wg before", show_insert_waypoint_line,
       [](Model& m) {
         sample_waypoint(m);
         // The insert line takes its order from the status: zero reads "before", while the
         // sample's 0xA5 reads "after".
         m.waypoint.wp_status = 0;
       },
       rows("Response: insert waypoint in route = inserted waypoint =     7 HOME",
            "          order = before  reference waypoint = 65535 ABCDEFGHIJKL",
            "          route =     2 COAST")},
      {"Wh", show_remove_waypoint_line, sample_waypoint,
       rows("Response: delete waypoint from route = waypoint =     7 HOME",
            "                                       route    =     2 COAST")},
      {"Wi, empty name, first four points", show_route_line, sample_route,
       rows("Response: route =    12   time stamp = 08:30 07/04/1995",
            "          wp0 =   100 A  wp1 =   101 BB",
            "          wp2 =   102 ABCDEFGHIJKL  wp3 =   103 DDDD")},
      {"Wk", show_deleted_route_line, sample_waypoint,
       rows("Response: deleted route =     2 COAST")},
      {"Wl", show_all_routes_deleted_line, sample_waypoint, rows("Response: All routes deleted")},
      {"Wx, by number, normal", show_library_status_line,
       [](Model& m) {
         m.library = {.wp_capacity = 400,
                      .wp_used = 100,
                      .route_capacity = 20,
                      .route_used = 3,
                      .next_wp = 101,
                      .next_route = 4,
                      .organization = 0,
                      .nvm_state = 0};
       },
       rows("Response: library status = waypoints used =  25% (  100 of   400) next =   101",
            "                           routes used    =  15% (    3 of    20) next =     4",
            "                           organization   = number  NVM state = normal")},
      // 3 of 8 is 37.5 %, rounded up; 1000 of 3 is 33333 %, shown by its low 8 bits;
      // an empty capacity shows 0 instead of dividing by zero.
      {"Wx, rounding, wrap, zero capacity, by name, interrupted", show_library_status_line,
       [](Model& m) {
         // For the routes, 1000 * 100 / 3 gives 33333, and 33333 - 130 * 256 leaves the 53 in the
         // expected row. The value 65535 fills the five-digit column of the next number.
         m.library = {.wp_capacity = 8,
                      .wp_used = 3,
                      .route_capacity = 3,
                      .route_used = 1000,
                      .next_wp = 65535,
                      .next_route = 0,
                      .organization = 1,
                      .nvm_state = 2};
       },
       rows("Response: library status = waypoints used =  38% (    3 of     8) next = 65535",
            "                           routes used    =  53% ( 1000 of     3) next =     0",
            "                           organization   = name    NVM state = interrupted")},
      {"Wx, zero capacity", show_library_status_line,
       [](Model& m) { m.library = {.wp_capacity = 0, .wp_used = 5}; },
       rows("Response: library status = waypoints used =   0% (    5 of     0) next =     0",
            "                           routes used    =   0% (    0 of     0) next =     0",
            "                           organization   = number  NVM state = normal")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps model values and screen text from passing to the next one.
    PageFixture f;
    // A longer earlier answer must not show through.
    f.screen.window(1, 22, 80, 24);
    for (int row = 1; row <= 3; ++row) {
      // Rows count from the top of the window set above, so row 1 here is screen row 22.
      f.screen.gotoxy(1, row);
      // One character short of the window's width, so the cursor stays on the row being filled.
      f.screen.write(std::string(79, '#'));
    }
    c.set(f.model);
    c.show(f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

// Mixes signs and sizes across the fields. The range of 3000000000 does not fit a signed 32-bit
// count, so a page that read it as signed would draw a negative number. The time to go is left to
// the caller.
void long_form(Model& m, int32_t ttg) {
  m.navigation = NavigationData{.full_form = 1,
                                .dmg = -100,
                                .smg = 250,
                                .xte = -789,
                                .rng = 3000000000u,
                                .brg = 18000,
                                .cog = 9000,
                                .sog = -5,
                                .steer = -1500,
                                .cmg = 4500,
                                .atd = 123456,
                                .dtk = 27000,
                                .wcv = 42,
                                .pca = -77,
                                .ttg = ttg};
}

TEST(NavigationPage, LongFormWithTimeToGo) {
  PageFixture f;
  // With a different page recorded, the drawing has to take the pane over, which the check of
  // right_page below confirms.
  f.display.right_page = msg::Bb;  // another page was shown
  long_form(f.model, 90);
  show_navigation_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Wz);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("navigation_long", f.screen.text());
}

// The time to go is a signed count: only all 32 bits set (-1) means "not available".
TEST(NavigationPage, TimeToGoRow) {
  struct TtgCase {
    int32_t ttg;
    const char* row;
  };
  // The number field is 13 columns wide, the same as the dashes. INT32_MAX fills it exactly, while
  // INT32_MIN needs 14 characters and pushes "seconds" one column to the right.
  const TtgCase cases[] = {
      {-1, "TTG = ------------- seconds"},         {-2, "TTG =         -2.00 seconds"},
      {INT32_MIN, "TTG = -2147483648.00 seconds"}, {INT32_MAX, "TTG = 2147483647.00 seconds"},
      {0, "TTG =          0.00 seconds"},
  };
  for (const TtgCase& c : cases) {
    SCOPED_TRACE(c.ttg);
    PageFixture f;
    long_form(f.model, c.ttg);
    show_navigation_page(f.context);
    std::string row = c.row;
    // The screen row is compared with its trailing blanks, columns 41 to 80, so the expected text
    // is padded to 40 characters. Anything drawn after "seconds" would then fail the case.
    row.resize(40, ' ');
    EXPECT_EQ(f.screen.row_bytes(14).substr(40), row);
  }
}

// The short form after the long one blanks CMG..TTG and keeps the pane.
TEST(NavigationPage, ShortFormAfterLongFormLeavesNoStaleLines) {
  PageFixture f;
  long_form(f.model, 90);
  show_navigation_page(f.context);
  // The model still holds the long form's values for the other fields, so the blank lines must
  // come from the page itself and not from missing data.
  f.model.navigation.full_form = 0;
  // A new value in a line both forms share shows that the second call redraws that line as well.
  f.model.navigation.dmg = 123456789;
  show_navigation_page(f.context);
  expect_golden("navigation_short_after_long", f.screen.text());
}

}  // namespace
}  // namespace rx
