#pragma once
// The line rates of the serial driver, in one table. A rate's position in it is also its
// 3-bit code in the link unit's serial port configuration byte (bits 6..4).
#include <array>
#include <cstdint>
#include <optional>

namespace rx {

inline constexpr std::array<int, 6> kBaudRates = {300, 1200, 2400, 4800, 9600, 19200};

// The rate at which the console talks to the receiver.
inline constexpr int kReceiverBaud = 9600;

// Position of a rate in kBaudRates, or nothing for a rate the driver does not offer.
constexpr std::optional<uint8_t> baud_code(long baud) {
  for (size_t i = 0; i < kBaudRates.size(); ++i) {
    if (kBaudRates[i] == baud) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

static_assert(baud_code(kReceiverBaud).has_value());

}  // namespace rx
