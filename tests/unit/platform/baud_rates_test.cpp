// The one table of line rates: codes of the link unit's configuration byte and the
// termios speeds.
#include <gtest/gtest.h>

#include "platform/baud_rates.h"
#include "platform/termios_speeds.h"

namespace rx {
namespace {

TEST(BaudRates, PositionIsTheConfigurationCode) {
  const struct {
    long baud;
    int code;  // -1: not a rate of the driver
    speed_t speed;
  } cases[] = {
      {300, 0, B300},   {1200, 1, B1200},      {2400, 2, B2400}, {4800, 3, B4800},
      {9600, 4, B9600}, {19200, 5, B19200},    {38400, -1, B0},  {0, -1, B0},
      {-300, -1, B0},   {4294967596L, -1, B0},  // 300 in its low 32 bits: still not a rate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    const std::optional<uint8_t> code = baud_code(c.baud);
    EXPECT_EQ(code ? int{*code} : -1, c.code);
    if (c.code >= 0) {
      EXPECT_EQ(termios_speed(static_cast<int>(c.baud)), c.speed);
      EXPECT_EQ(baud_of_termios_speed(c.speed), c.baud);
    }
  }
  EXPECT_EQ(baud_code(kReceiverBaud), 4);
  EXPECT_EQ(baud_of_termios_speed(B38400), 0);
  EXPECT_FALSE(termios_speed(38400).has_value());
}

}  // namespace
}  // namespace rx
