#pragma once
// The operator's last values of the waypoint, route and navigation commands.
#include <array>
#include <cstdint>

namespace rx {

struct NavigationSettings {};

}  // namespace rx
