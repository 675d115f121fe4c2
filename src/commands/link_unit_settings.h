#pragma once
// The operator's last values of the link-unit commands.
#include <array>
#include <cstdint>

namespace rx {

struct LinkUnitSettings {};

}  // namespace rx
