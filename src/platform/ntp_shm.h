#pragma once
// The shared-memory reference clock that chrony and ntpd both read ("SHM" refclock):
// one segment per unit, key 0x4E545030 + unit, in which the writer leaves a sample (the
// true time of an instant and the system's time of the same instant) that the time
// daemon takes as it pleases.
#include <cstdint>
#include <string>

namespace rx {

// The leap-second warning of a sample, as NTP numbers it.
enum class LeapWarning : int { none = 0, insert = 1, remove = 2, unknown = 3 };

struct TimeSample {
  int64_t reference_ns = 0;  // the true time (UTC, ns since 1970)
  int64_t system_ns = 0;     // the system clock at the same instant
  LeapWarning leap = LeapWarning::none;
};

class NtpShm {
 public:
  NtpShm() = default;
  ~NtpShm();
  NtpShm(const NtpShm&) = delete;
  NtpShm& operator=(const NtpShm&) = delete;

  // Attaches the segment of `unit`, creating it when no daemon has yet: units 0 and 1
  // readable by root only (as the daemons make them), the others by everyone. Returns
  // an empty string or the reason.
  std::string open(int unit);
  bool is_open() const { return segment_ != nullptr; }
  int unit() const { return unit_; }

  // One sample, written as the daemons expect (the count moved before and after, the
  // valid flag set last).
  void write(const TimeSample& sample);
  // No sample to take: the daemon keeps its last, without a new one.
  void invalidate();

 private:
  void* segment_ = nullptr;
  int unit_ = -1;
};

inline constexpr int32_t kNtpShmKeyBase = 0x4E545030;

}  // namespace rx
