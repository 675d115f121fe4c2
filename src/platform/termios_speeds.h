#pragma once
// The termios speed of each line rate of the serial driver (platform/baud_rates.h).
#include <termios.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/baud_rates.h"

namespace rx {

// In the order of kBaudRates.
inline constexpr std::array<speed_t, kBaudRates.size()> kTermiosSpeeds = {B300,  B1200, B2400,
                                                                          B4800, B9600, B19200};

// The speed of a rate of kBaudRates, or nothing.
inline std::optional<speed_t> termios_speed(int baud) {
  const std::optional<uint8_t> code = baud_code(baud);
  if (!code) return std::nullopt;
  return kTermiosSpeeds[*code];
}

// The rate of a speed of kTermiosSpeeds, or 0.
inline int baud_of_termios_speed(speed_t speed) {
  for (size_t i = 0; i < kTermiosSpeeds.size(); ++i) {
    if (kTermiosSpeeds[i] == speed) return kBaudRates[i];
  }
  return 0;
}

}  // namespace rx
