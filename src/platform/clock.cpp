/*
 * Waits by polling for a deadline whose unit depends on test_second_ms_, so that setting must not
 * change during a wait.
 */
#include "platform/clock.h"

namespace rx {

Clock::SecondsWait Clock::begin_seconds_wait(int n) {
  if (test_second_ms_ > 0) {
    // Three seconds of 200 ms end 600,000 microseconds ahead.
    return {monotonic_microseconds() + int64_t{n} * test_second_ms_ * 1000};
  }
  return {calendar_seconds() + n};
}

bool Clock::seconds_wait_over(const SecondsWait& wait) {
  if (test_second_ms_ > 0) return monotonic_microseconds() >= wait.until;
  return calendar_seconds() >= wait.until;
}

void Clock::wait_seconds(int n) {
  const SecondsWait wait = begin_seconds_wait(n);
  while (!seconds_wait_over(wait)) wait_readable({}, 50);
}

}  // namespace rx
