// Waypoint, route and library answers, and the navigation data page.
#include "pages/navigation_pages.h"

#include <cstdint>

#include "conversions/angles.h"
#include "conversions/conversions.h"
#include "link/message_table.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

constexpr int kNavigationTitle = 12;  // "* Navigation Data *"
constexpr int32_t kTtgNotAvailable = -1;
constexpr int kLongFormOnlyLines = 6;

// "%5u " and the name's characters up to its terminating NUL.
void write_number_and_name(ResponseWriter& out, uint16_t number, const StoredName& name) {
  // The width of five holds any uint16_t up to 65535, so the name starts at the same offset
  // whatever the number.
  out.printf("%5u ", unsigned{number});
  // Characters go out one at a time so that a name filling its whole storage without a NUL ends
  // with the range instead of being read past it.
  for (char c : name) {
    if (c == '\0') break;
    out.printf("%c", c);
  }
}

void write_time_stamp(ResponseWriter& out, uint8_t hour, uint8_t minute, uint8_t month, uint8_t day,
                      uint16_t year) {
  // Hour, minute, month and day are zero-padded to two digits and the year to four, so stamps with
  // ordinary values have equal length. The date order is month, day, year.
  out.printf("  time stamp = %02u:%02u", unsigned{hour}, unsigned{minute});
  out.printf(" %02u/%02u/%04u", unsigned{month}, unsigned{day}, unsigned{year});
}

// Used of capacity in percent, rounded, as its low 8 bits. An empty capacity (which no
// library reports) shows 0 rather than dividing by zero.
unsigned library_percent(uint16_t used, uint16_t capacity) {
  if (capacity == 0) return 0;
  // The cast makes this a floating-point division; dividing the two integers would give 0 for any
  // library that is not full. Adding 0.5 before the truncation below rounds to nearest: 2 of 3
  // gives 67.17 and shows 67.
  const double percent = static_cast<double>(used) / capacity * 100.0 + 0.5;
  // Going through int32_t keeps the conversion defined above 255; even 65535 of 1 gives 6553500,
  // which fits. Only then are the low 8 bits taken, so 300 percent becomes 44.
  return static_cast<uint8_t>(static_cast<int32_t>(percent));
}

void write_library_use(ResponseWriter& out, uint16_t used, uint16_t capacity, uint16_t next) {
  // Fixed widths keep the waypoint and route rows of the library status aligned. Used 2 of 3 with
  // next 3 reads " 67% (    2 of     3) next =     3".
  out.printf("%3d%% ", static_cast<int>(library_percent(used, capacity)));
  out.printf("(%5u of ", unsigned{used});
  out.printf("%5u) next = ", unsigned{capacity});
  out.printf("%5u", unsigned{next});
}

}  // namespace

void show_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  ResponseWriter& out = begin_response_line(context);
  out.write("waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
  write_time_stamp(out, w.stamp_hour, w.stamp_minute, w.stamp_month, w.stamp_day, w.stamp_year);

  // The ten spaces put the continuation rows under the text that follows the "Response: " label.
  out.write("\r\n          ");
  // The sign is printed from the flag of the split angle rather than from its degrees, so a
  // latitude less than one degree below zero still shows its minus.
  const Dms lat = split_mas(w.wp_latitude);
  out.printf("lat = %s%s", lat.negative ? "-" : "", angle_text(lat, 2, AngleStyle::spaces).c_str());
  const Dms lon = split_mas(w.wp_longitude);
  out.printf("  lon = %s%s", lon.negative ? "-" : "",
             angle_text(lon, 3, AngleStyle::spaces).c_str());
  // Height, range and bearing are held in hundredths; dividing by 100.0 keeps the two decimals, so
  // 12345 shows 123.45.
  out.printf("  hgt = %8.2f", w.wp_height / 100.0);
  // Zero means a GPS height; any other type value is labelled MSL.
  out.write(w.wp_height_type == 0 ? " GPS" : " MSL");

  out.write("\r\n          ");
  out.printf("datum = %2u", unsigned{w.wp_datum});
  out.printf("  range = %10.2f", w.wp_range / 100.0);
  out.printf("  bearing = %6.2f", w.wp_bearing / 100.0);
  out.printf("  status = %02X", unsigned{w.wp_status});
}

// One waypoint record carries both ends of the leg: the wp_ fields are the start and the other_
// fields the end. The second row is indented by 16, ten for the label and six for "leg = ", so
// that the two captions stand under each other.
void show_leg_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  ResponseWriter& out = begin_response_line(context);
  out.write("leg = start waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
  out.write("\r\n                end waypoint   = ");
  write_number_and_name(out, w.other_number, w.other_name);
}

void show_deleted_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  ResponseWriter& out = begin_response_line(context);
  out.write("deleted waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
}

void show_all_waypoints_deleted_line(PageContext& context) {
  ResponseWriter& out = begin_response_line(context);
  out.write("All waypoints deleted");
}

void show_add_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  ResponseWriter& out = begin_response_line(context);
  out.write("add waypoint to route = waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
  out.write("\r\n                                  route    = ");
  write_number_and_name(out, r.route_number, r.route_name);
}

void show_insert_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  ResponseWriter& out = begin_response_line(context);
  out.write("insert waypoint in route = inserted waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
  out.write("\r\n          order = ");
  // For this answer wp_status holds the order, not a status byte: 0 is "before", anything else
  // "after". The other_ fields hold the reference waypoint here, where the leg line reads them as
  // the leg's end.
  out.write(w.wp_status == 0 ? "before" : "after");
  out.write("  reference waypoint = ");
  write_number_and_name(out, w.other_number, w.other_name);
  out.write("\r\n          route = ");
  write_number_and_name(out, r.route_number, r.route_name);
}

void show_remove_waypoint_line(PageContext& context) {
  const WaypointRecord& w = context.model.waypoint;
  const RouteRecord& r = context.model.route;
  ResponseWriter& out = begin_response_line(context);
  out.write("delete waypoint from route = waypoint = ");
  write_number_and_name(out, w.wp_number, w.wp_name);
  out.write("\r\n                                       route    = ");
  write_number_and_name(out, r.route_number, r.route_name);
}

void show_route_line(PageContext& context) {
  const RouteRecord& r = context.model.route;
  ResponseWriter& out = begin_response_line(context);
  out.write("route = ");
  write_number_and_name(out, r.route_number, r.route_name);
  write_time_stamp(out, r.route_hour, r.route_minute, r.route_month, r.route_day, r.route_year);
  // Only the first four waypoints fit: two per row.
  for (int k = 0; k < 4; ++k) {
    // Even values of k open a new row, so wp0 and wp1 share the first and wp2 and wp3 the second.
    // The labels count from zero, like the array.
    if (k % 2 == 0) out.write("\r\n        ");
    const RoutePoint& point = r.route_points[static_cast<size_t>(k)];
    out.printf("  wp%d = ", k);
    write_number_and_name(out, point.number, point.name);
  }
}

void show_deleted_route_line(PageContext& context) {
  const RouteRecord& r = context.model.route;
  ResponseWriter& out = begin_response_line(context);
  out.write("deleted route = ");
  write_number_and_name(out, r.route_number, r.route_name);
}

void show_all_routes_deleted_line(PageContext& context) {
  ResponseWriter& out = begin_response_line(context);
  out.write("All routes deleted");
}

void show_library_status_line(PageContext& context) {
  const LibraryStatus& l = context.model.library;
  ResponseWriter& out = begin_response_line(context);
  out.write("library status = waypoints used = ");
  write_library_use(out, l.wp_used, l.wp_capacity, l.next_wp);
  out.write("\r\n                           routes used    = ");
  write_library_use(out, l.route_used, l.route_capacity, l.next_route);
  out.write("\r\n                           organization   = ");
  // "name" is padded to the six characters of "number" so that the NVM state behind it keeps its
  // column.
  out.write(l.organization == 0 ? "number" : "name  ");
  out.write("  NVM state = ");
  out.write(l.nvm_state == 0 ? "normal" : "interrupted");
}

void show_navigation_page(PageContext& context) {
  // The page goes by the answer Wz, whichever of the two navigation answers draws it.
  begin_right_page(context, msg::Wz);
  Screen& screen = context.screen;
  const NavigationData& n = context.model.navigation;
  // The values are held in hundredths, so 12345 shows 123.45; the time to go further down is the
  // exception. Each row is a fixed-width number and a constant unit, so a redraw overwrites the
  // previous value completely without clearing the pane.
  screen.printf("DMG = %13.2f meters\r\n", n.dmg / 100.0);
  screen.printf("SMG = %13.2f meters/second\r\n", n.smg / 100.0);
  screen.printf("XTE = %13.2f meters\r\n", n.xte / 100.0);
  screen.printf("RNG = %13.2f meters\r\n", n.rng / 100.0);
  screen.printf("BRG = %13.2f degrees\r\n", n.brg / 100.0);
  screen.printf("COG = %13.2f degrees\r\n", n.cog / 100.0);
  screen.printf("SOG = %13.2f meters/second\r\n", n.sog / 100.0);
  screen.printf("STR = %13.2f degrees\r\n", n.steer / 100.0);
  // Both branches write the same number of rows. begin_right_page clears the pane only when the
  // page changes, and the two forms count as one page, so nothing else would remove the longer
  // form's rows.
  if (n.full_form != 0) {
    screen.printf("CMG = %13.2f degrees\r\n", n.cmg / 100.0);
    screen.printf("ATD = %13.2f meters\r\n", n.atd / 100.0);
    screen.printf("DTK = %13.2f degrees\r\n", n.dtk / 100.0);
    screen.printf("WCV = %13.2f meters/second\r\n", n.wcv / 100.0);
    screen.printf("PCA = %13.2f meters\r\n", n.pca / 100.0);
    // The time to go is a signed count of whole seconds (negative once the waypoint
    // is passed); -1, all bits set, is the receiver's "not available".
    if (n.ttg == kTtgNotAvailable) {
      // Thirteen dashes fill the same columns as the "%13.2f" of the branch below.
      screen.write("TTG = ------------- seconds\r\n");
    } else {
      screen.printf("TTG = %13.2f seconds\r\n", static_cast<double>(n.ttg));
    }
  } else {
    // Blanks out the long form's lines of an earlier long-form message.
    for (int i = 0; i < kLongFormOnlyLines; ++i) {
      // The 38 blanks cover the longest row of the long form: a 6-character caption, 13 for the
      // number and 14 for " meters/second" make 33. kLongFormOnlyLines must stay equal to the
      // number of rows that form adds.
      screen.printf("%38s\r\n", "");
    }
  }
  // This comes last because it leaves the pane's rows for the title on the border and shows the
  // cursor that begin_right_page hid.
  end_right_page(context, kNavigationTitle);
}

}  // namespace rx
