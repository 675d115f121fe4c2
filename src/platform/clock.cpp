/*
 * Sleeps in steps of up to 50 ms until the calendar second is reached.
 */
#include "platform/clock.h"

namespace rx {

void Clock::wait_seconds(int n) {
  const int64_t target = calendar_seconds() + n;
  while (calendar_seconds() < target) wait_readable({}, 50);
}

}  // namespace rx
