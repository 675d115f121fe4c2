#pragma once
// The calendar clock, a monotonic clock and waiting without spinning.
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace rx {

struct LocalTime {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  double second = 0.0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  virtual LocalTime local_time() = 0;
  // Whole seconds of the calendar clock.
  virtual int64_t calendar_seconds() = 0;
  virtual int64_t monotonic_microseconds() = 0;
  // Waits until one of the descriptors (entries of -1 are skipped) is readable or the
  // time-out passes. Returns true when a descriptor is readable.
  virtual bool wait_readable(std::initializer_list<int> fds, int timeout_ms) = 0;

  // Returns when the calendar clock, read in whole seconds, has advanced by n.
  void wait_seconds(int n);
};

std::unique_ptr<Clock> make_system_clock();

}  // namespace rx
