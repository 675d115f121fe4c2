#pragma once
// The waypoint, route and library answers in the response line, and the navigation
// data page in the right pane (display mode 12).
#include "pages/display.h"

namespace rx {

// Wa: number, name, time stamp; position and height; datum, range, bearing, status.
void show_waypoint_line(PageContext& context);
// Wc: the leg's start and end waypoints.
void show_leg_line(PageContext& context);
// Wd: the deleted waypoint.
void show_deleted_waypoint_line(PageContext& context);
// We: "All waypoints deleted".
void show_all_waypoints_deleted_line(PageContext& context);
// Wf: the waypoint added to a route.
void show_add_waypoint_line(PageContext& context);
// Wg: the inserted waypoint, the order, the reference waypoint and the route.
void show_insert_waypoint_line(PageContext& context);
// Wh: the waypoint removed from a route.
void show_remove_waypoint_line(PageContext& context);
// Wi: the route's name and time stamp and its first four waypoints.
void show_route_line(PageContext& context);
// Wk: the deleted route.
void show_deleted_route_line(PageContext& context);
// Wl: "All routes deleted".
void show_all_routes_deleted_line(PageContext& context);
// Wx: use of the waypoint and route library, organisation and NVM state.
void show_library_status_line(PageContext& context);
// Wy, Wz: the navigation values; the short form blanks the long form's six lines.
// Clears the right pane unless it already shows this page (right_page 125).
void show_navigation_page(PageContext& context);

}  // namespace rx
