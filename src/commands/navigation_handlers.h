#pragma once
// Handlers of the waypoint, route and navigation keywords, beside those declared in
// commands/handlers.h. Each returns the length of the frame it built, or 0 when its
// arguments are too few to send anything.
#include <cstdint>

#include "commands/command_context.h"

namespace rx {

uint16_t handle_wp(CommandContext& context);         // Wa: define or query a waypoint
uint16_t handle_outallwp(CommandContext& context);   // Wb: output all waypoints
uint16_t handle_leg(CommandContext& context);        // Wc: set the leg
uint16_t handle_delwp(CommandContext& context);      // Wd: delete a waypoint
uint16_t handle_delallwp(CommandContext& context);   // We: delete all waypoints
uint16_t handle_addwptort(CommandContext& context);  // Wf: add a waypoint to a route
uint16_t handle_inswpinrt(CommandContext& context);  // Wg: insert a waypoint in a route
uint16_t handle_delwpfmrt(CommandContext& context);  // Wh: remove a waypoint from a route
uint16_t handle_outrt(CommandContext& context);      // Wi: output a route
uint16_t handle_outallrt(CommandContext& context);   // Wj: output all routes
uint16_t handle_delrt(CommandContext& context);      // Wk: delete a route
uint16_t handle_delallrt(CommandContext& context);   // Wl: delete all routes
uint16_t handle_libstat(CommandContext& context);    // Wx: library status
uint16_t handle_fullnav(CommandContext& context);    // Wy: long navigation data rate
uint16_t handle_nav(CommandContext& context);        // Wz: short navigation data rate

}  // namespace rx
