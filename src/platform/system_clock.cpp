// The system's calendar and monotonic clocks, and waiting on descriptors with poll().
#include <poll.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace rx {

namespace {

constexpr size_t kMaxWaitDescriptors = 8;

int64_t microseconds_of(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

class SystemClock final : public Clock {
 public:
  LocalTime local_time() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    return t;
  }

  int64_t calendar_seconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  int64_t monotonic_microseconds() override { return microseconds_of(CLOCK_MONOTONIC); }
  int64_t realtime_nanoseconds() override {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
  }

  // A signal ends the wait at once (false), so the loop sees a quit request promptly.
  // A descriptor that is not open is left out of the wait instead of ending it at once
  // every time, which would make the caller spin.
  bool wait_readable(std::initializer_list<int> fds, int timeout_ms) override {
    std::array<pollfd, kMaxWaitDescriptors> entries{};
    size_t count = 0;
    for (int fd : fds) {
      if (fd >= 0 && count < entries.size()) entries[count++] = pollfd{fd, POLLIN, 0};
    }
    const int64_t deadline =
        monotonic_microseconds() + int64_t{timeout_ms < 0 ? 0 : timeout_ms} * 1000;
    for (;;) {
      const int64_t remaining_us = deadline - monotonic_microseconds();
      const int remaining_ms =
          remaining_us <= 0 ? 0 : static_cast<int>((remaining_us + 999) / 1000);
      const int ready = poll(entries.data(), count, remaining_ms);
      if (ready <= 0) return false;  // time-out, or a signal (EINTR)
      size_t kept = 0;
      for (size_t i = 0; i < count; ++i) {
        if ((entries[i].revents & ~POLLNVAL) != 0) return true;
        if ((entries[i].revents & POLLNVAL) == 0) entries[kept++] = entries[i];
      }
      count = kept;
      if (remaining_ms == 0) return false;
    }
  }
};

}  // namespace

std::unique_ptr<Clock> make_system_clock() {
  auto clock = std::make_unique<SystemClock>();
  if (const char* given = std::getenv(kTestSecondVariable)) {
    char* end = nullptr;
    const long ms = std::strtol(given, &end, 10);
    if (end != given && *end == '\0' && ms >= 1 && ms <= 1000) {
      clock->set_test_second_ms(static_cast<int>(ms));
    }
  }
  return clock;
}

}  // namespace rx
