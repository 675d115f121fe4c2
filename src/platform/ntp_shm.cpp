/*
 * Publishes time samples to a time daemon through a System V shared-memory segment. open() gets or
 * creates the segment and attaches it, write() refills the one sample in place, invalidate()
 * withdraws it, and the destructor detaches without removing the segment. Until open() has
 * succeeded, the other two do nothing.
 */
#include "platform/ntp_shm.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace rx {

namespace {

// The segment's layout, shared with the time daemons.
struct ShmTime {
  // In mode 1 a reader that sees two different counts drops what it copied, since a write ran in
  // between.
  int mode;  // 1: the reader checks that count is the same before and after
  volatile int count;
  time_t clock_sec;
  int clock_usec;
  time_t receive_sec;
  int receive_usec;
  int leap;
  int precision;
  int nsamples;
  volatile int valid;
  unsigned clock_nsec;
  unsigned receive_nsec;
  int dummy[8];
};

// Samples taken from a serial message's arrival are good to about a millisecond.
constexpr int kPrecision = -10;

}  // namespace

NtpShm::~NtpShm() {
  if (segment_ != nullptr) ::shmdt(segment_);
}

std::string NtpShm::open(int unit) {
  if (unit < 0) return "the unit is a number from 0";
  const int permissions = unit <= 1 ? 0600 : 0666;
  const int id =
      ::shmget(static_cast<key_t>(kNtpShmKeyBase + unit), sizeof(ShmTime), IPC_CREAT | permissions);
  if (id < 0) return "shared memory of unit " + std::to_string(unit) + ": " + std::strerror(errno);
  void* at = ::shmat(id, nullptr, 0);
  // shmat reports failure as the address -1, not as null, so a null test would miss it.
  if (at == reinterpret_cast<void*>(-1)) {
    return "shared memory of unit " + std::to_string(unit) + ": " + std::strerror(errno);
  }
  segment_ = at;
  unit_ = unit;
  return {};
}

void NtpShm::write(const TimeSample& sample) {
  if (segment_ == nullptr) return;
  auto* t = static_cast<ShmTime*>(segment_);
  // Order matters here: valid drops first, and the two count steps enclose the fields. The fences
  // keep the field writes between them.
  t->valid = 0;
  t->mode = 1;
  t->count = t->count + 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const int64_t ref_sec = sample.reference_ns / 1000000000;
  const int64_t ref_nsec = sample.reference_ns % 1000000000;
  const int64_t sys_sec = sample.system_ns / 1000000000;
  const int64_t sys_nsec = sample.system_ns % 1000000000;
  t->clock_sec = static_cast<time_t>(ref_sec);
  // The same fraction goes out twice: 123456789 ns past the second gives 123456 here and 123456789
  // in clock_nsec.
  t->clock_usec = static_cast<int>(ref_nsec / 1000);
  t->clock_nsec = static_cast<unsigned>(ref_nsec);
  t->receive_sec = static_cast<time_t>(sys_sec);
  t->receive_usec = static_cast<int>(sys_nsec / 1000);
  t->receive_nsec = static_cast<unsigned>(sys_nsec);
  t->leap = static_cast<int>(sample.leap);
  // A power of two in seconds: 2^-10 is about 0.98 ms.
  t->precision = kPrecision;
  t->nsamples = 3;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  t->count = t->count + 1;
  t->valid = 1;
}

void NtpShm::invalidate() {
  if (segment_ == nullptr) return;
  static_cast<ShmTime*>(segment_)->valid = 0;
}

}  // namespace rx
