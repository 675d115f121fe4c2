// Waypoint, route and library answers, and the navigation data page.
#include "pages/navigation_pages.h"

#include <cstdint>

#include "conversions/angles.h"
#include "conversions/conversions.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

constexpr int16_t kNavigationPage = 125;  // right_page of the navigation data page
constexpr int kNavigationTitle = 12;      // "* Navigation Data *"
constexpr int32_t kTtgNotAvailable = -1;
constexpr int kLongFormOnlyLines = 6;

// "%5u " and the name's characters up to its terminating NUL.
void write_number_and_name(Screen& screen, uint16_t number, const StoredName& name) {
  screen.printf("%5u ", unsigned{number});
  for (char c : name) {
    if (c == '\0') break;
    screen.printf("%c", c);
  }
}

void write_time_stamp(Screen& screen, uint8_t hour, uint8_t minute, uint8_t month, uint8_t day,
                      uint16_t year) {
  screen.printf("  time stamp = %02u:%02u", unsigned{hour}, unsigned{minute});
  screen.printf(" %02u/%02u/%04u", unsigned{month}, unsigned{day}, unsigned{year});
}

// Used of capacity in percent, rounded, as its low 8 bits. An empty capacity (which no
// library reports) shows 0 rather than dividing by zero.
unsigned library_percent(uint16_t used, uint16_t capacity) {
  if (capacity == 0) return 0;
  const double percent = static_cast<double>(used) / capacity * 100.0 + 0.5;
  return static_cast<uint8_t>(static_cast<int32_t>(percent));
}

void write_library_use(Screen& screen, uint16_t used, uint16_t capacity, uint16_t next) {
  screen.printf("%3d%% ", static_cast<int>(library_percent(used, capacity)));
  screen.printf("(%5u of ", unsigned{used});
  screen.printf("%5u) next = ", unsigned{capacity});
  screen.printf("%5u", unsigned{next});
}

}  // namespace

void show_waypoint_line(PageContext& context) {
  Screen& screen = context.screen;
  const WaypointRecord& w = context.model.waypoint;
  begin_response_line(context);
  screen.write("waypoint = ");
  write_number_and_name(screen, w.wp_number, w.wp_name);
  write_time_stamp(screen, w.stamp_hour, w.stamp_minute, w.stamp_month, w.stamp_day, w.stamp_year);

  screen.write("\r\n          ");
  const Dms lat = split_mas(w.wp_latitude);
  screen.printf("lat = %s%s", lat.negative ? "-" : "",
                angle_text(lat, 2, AngleStyle::spaces).c_str());
  const Dms lon = split_mas(w.wp_longitude);
  screen.printf("  lon = %s%s", lon.negative ? "-" : "",
                angle_text(lon, 3, AngleStyle::spaces).c_str());
  screen.printf("  hgt = %8.2f", w.wp_height / 100.0);
  screen.write(w.wp_height_type == 0 ? " GPS" : " MSL");

  screen.write("\r\n          ");
  screen.printf("datum = %2u", unsigned{w.wp_datum});
  screen.printf("  range = %10.2f", w.wp_range / 100.0);
  screen.printf("  bearing = %6.2f", w.wp_bearing / 100.0);
  screen.printf("  status = %02X", unsigned{w.wp_status});
}

void show_leg_line(PageContext& context) {
  Screen& screen = context.screen;
  const WaypointRecord& w = context.model.waypoint;
  begin_response_line(context);
  screen.write("leg = start waypoint = ");
  write_number_and_name(screen, w.wp_number, w.wp_name);
  screen.write("\r\n                end waypoint   = ");
  write_number_and_name(screen, w.other_number, w.other_name);
}

void show_deleted_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  begin_response_line(context);
  context.screen.write("deleted waypoint = ");
  write_number_and_name(context.screen, w.wp_number, w.wp_name);
}

void show_all_waypoints_deleted_line(PageContext& context) {
  begin_response_line(context);
  context.screen.write("All waypoints deleted");
}

void show_add_waypoint_line(PageContext& context) {
  Screen& screen = context.screen;
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  begin_response_line(context);
  screen.write("add waypoint to route = waypoint = ");
  write_number_and_name(screen, w.wp_number, w.wp_name);
  screen.write("\r\n                                  route    = ");
  write_number_and_name(screen, r.route_number, r.route_name);
}

void show_insert_waypoint_line(PageContext& context) {
  Screen& screen = context.screen;
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  begin_response_line(context);
  screen.write("insert waypoint in route = inserted waypoint = ");
  write_number_and_name(screen, w.wp_number, w.wp_name);
  screen.write("\r\n          order = ");
  screen.write(w.wp_status == 0 ? "before" : "after");
  screen.write("  reference waypoint = ");
  write_number_and_name(screen, w.other_number, w.other_name);
  screen.write("\r\n          route = ");
  write_number_and_name(screen, r.route_number, r.route_name);
}

void show_remove_waypoint_line(PageContext& context) {
  Screen& screen = context.screen;
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  begin_response_line(context);
  screen.write("delete waypoint from route = waypoint = ");
  write_number_and_name(screen, w.wp_number, w.wp_name);
  screen.write("\r\n                                       route    = ");
  write_number_and_name(screen, r.route_number, r.route_name);
}

void show_route_line(PageContext& context) {
  Screen& screen = context.screen;
  const RouteRecord& r = context.model.route;
  begin_response_line(context);
  screen.write("route = ");
  write_number_and_name(screen, r.route_number, r.route_name);
  write_time_stamp(screen, r.route_hour, r.route_minute, r.route_month, r.route_day, r.route_year);
  // Only the first four waypoints fit: two per row.
  for (int k = 0; k < 4; ++k) {
    if (k % 2 == 0) screen.write("\r\n        ");
    const RoutePoint& point = r.route_points[static_cast<size_t>(k)];
    screen.printf("  wp%d = ", k);
    write_number_and_name(screen, point.number, point.name);
  }
}

void show_deleted_route_line(PageContext& context) {
  const RouteRecord& r = context.model.route;
  begin_response_line(context);
  context.screen.write("deleted route = ");
  write_number_and_name(context.screen, r.route_number, r.route_name);
}

void show_all_routes_deleted_line(PageContext& context) {
  begin_response_line(context);
  context.screen.write("All routes deleted");
}

void show_library_status_line(PageContext& context) {
  Screen& screen = context.screen;
  const LibraryStatus& l = context.model.library;
  begin_response_line(context);
  screen.write("library status = waypoints used = ");
  write_library_use(screen, l.wp_used, l.wp_capacity, l.next_wp);
  screen.write("\r\n                           routes used    = ");
  write_library_use(screen, l.route_used, l.route_capacity, l.next_route);
  screen.write("\r\n                           organization   = ");
  screen.write(l.organization == 0 ? "number" : "name  ");
  screen.write("  NVM state = ");
  screen.write(l.nvm_state == 0 ? "normal" : "interrupted");
}

void show_navigation_page(PageContext& context) {
  begin_right_page(context, kNavigationPage);
  Screen& screen = context.screen;
  const NavigationData& n = context.model.navigation;
  screen.printf("DMG = %13.2f meters\r\n", n.dmg / 100.0);
  screen.printf("SMG = %13.2f meters/second\r\n", n.smg / 100.0);
  screen.printf("XTE = %13.2f meters\r\n", n.xte / 100.0);
  screen.printf("RNG = %13.2f meters\r\n", n.rng / 100.0);
  screen.printf("BRG = %13.2f degrees\r\n", n.brg / 100.0);
  screen.printf("COG = %13.2f degrees\r\n", n.cog / 100.0);
  screen.printf("SOG = %13.2f meters/second\r\n", n.sog / 100.0);
  screen.printf("STR = %13.2f degrees\r\n", n.steer / 100.0);
  if (n.full_form != 0) {
    screen.printf("CMG = %13.2f degrees\r\n", n.cmg / 100.0);
    screen.printf("ATD = %13.2f meters\r\n", n.atd / 100.0);
    screen.printf("DTK = %13.2f degrees\r\n", n.dtk / 100.0);
    screen.printf("WCV = %13.2f meters/second\r\n", n.wcv / 100.0);
    screen.printf("PCA = %13.2f meters\r\n", n.pca / 100.0);
    // The time to go is a signed count of whole seconds (negative once the waypoint
    // is passed); -1, all bits set, is the receiver's "not available".
    if (n.ttg == kTtgNotAvailable) {
      screen.write("TTG = ------------- seconds\r\n");
    } else {
      screen.printf("TTG = %13.2f seconds\r\n", static_cast<double>(n.ttg));
    }
  } else {
    // Blanks out the long form's lines of an earlier long-form message.
    for (int i = 0; i < kLongFormOnlyLines; ++i) {
      screen.printf("%38s\r\n", "");
    }
  }
  end_right_page(context, kNavigationTitle);
}

}  // namespace rx
