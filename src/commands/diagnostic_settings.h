#pragma once
// The operator's last values of the data input, self-test, alert, beacon, oscillator and channel-logic commands.
#include <array>
#include <cstdint>

namespace rx {

struct DiagnosticSettings {};

}  // namespace rx
