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
  // The system's calendar clock to the nanosecond (UTC since 1970), for time samples
  // given to the machine's time daemon; by default the whole seconds.
  virtual int64_t realtime_nanoseconds() { return calendar_seconds() * 1'000'000'000; }
  // Waits until one of the descriptors (entries of -1 are skipped) is readable or the
  // time-out passes. Returns true when a descriptor is readable.
  virtual bool wait_readable(std::initializer_list<int> fds, int timeout_ms) = 0;

  // The seconds that the programs wait out (the receiver start-up's, a notice's) end
  // when the calendar clock, read in whole seconds, has advanced by n; with a second
  // length set for tests, after n such lengths of the monotonic clock.
  struct SecondsWait {
    int64_t until = 0;  // calendar seconds, or monotonic microseconds
  };
  SecondsWait begin_seconds_wait(int n);
  bool seconds_wait_over(const SecondsWait& wait);
  // Returns when a wait of n seconds is over.
  void wait_seconds(int n);
  void set_test_second_ms(int ms) { test_second_ms_ = ms; }

 private:
  int test_second_ms_ = 0;  // 0: the calendar's seconds
};

// The variable that shortens the seconds waited out, for tests only: the length of one
// such second in milliseconds (1 to 1000).
inline constexpr const char* kTestSecondVariable = "RXCONSOLE_TEST_SECOND_MS";

// The system's clocks; RXCONSOLE_TEST_SECOND_MS, when set to a length it takes, is the
// length of the seconds waited out.
std::unique_ptr<Clock> make_system_clock();

}  // namespace rx
