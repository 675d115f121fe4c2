#include "export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace rx {

namespace {

namespace fs = std::filesystem;

// How much is written before the kernel is asked to begin writing it back: large
// enough that each request is a long sequential write, small enough that a document
// of hundreds of megabytes is mostly on the disk when it is complete.
constexpr off_t kWritebackStep = off_t{8} << 20;

// ".NAME.PID-N.part" beside NAME: hidden, and never taken for the document itself.
fs::path temporary_name(const fs::path& path, unsigned long nonce) {
  const std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(nonce) + ".part";
  return path.parent_path() / name;
}

}  // namespace

int OutputFile::open(const fs::path& path, bool replace) {
  abandon();
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::directory) return EISDIR;
  if (!replace && status.type() != fs::file_type::not_found) return EEXIST;
  // Kept from one document to the next; their pages are only touched as they fill.
  for (std::unique_ptr<char[], FreeBlock>& block : blocks_) {
    if (block == nullptr) {
      block.reset(static_cast<char*>(std::aligned_alloc(kBlockAlignment, kBlockSize)));
      if (block == nullptr) return ENOMEM;
    }
  }
  // A name of our own that no one else holds: the process and a count from the clock.
  auto nonce = static_cast<unsigned long>(
      std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt, ++nonce) {
    temporary_ = temporary_name(path, nonce);
    // 0666 less the umask, as a file made by fopen would be.
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return errno != 0 ? errno : EIO;
  fd_ = fd;
  // A file system that refuses direct writes keeps the cache.
  const int flags = ::fcntl(fd_, F_GETFL);
  direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
  filled_ = 0;
  seen_failure_ = 0;
  written_ = 0;
  flushed_to_ = 0;
  handed_ = 0;
  done_ = 0;
  stopping_ = false;
  discard_ = false;
  failure_ = 0;
  int error = 0;
  try {
    writer_ = std::thread(&OutputFile::write_blocks, this);
  } catch (const std::system_error& e) {
    error = e.code().value() != 0 ? e.code().value() : EAGAIN;
  }
  if (error == 0) {
    file_ =
        ::fopencookie(this, "w", cookie_io_functions_t{nullptr, &write_through, nullptr, nullptr});
    if (file_ == nullptr) error = errno != 0 ? errno : ENOMEM;
  }
  if (error != 0) {
    stop(true);
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    return error;
  }
  path_ = path;
  replace_ = replace;
  return 0;
}

ssize_t OutputFile::write_through(void* cookie, const char* data, size_t size) {
  auto& self = *static_cast<OutputFile*>(cookie);
  size_t done = 0;
  while (done < size && self.seen_failure_ == 0) {
    if (self.filled_ == kBlockSize) {
      self.seen_failure_ = self.hand_over();
      continue;
    }
    const size_t n = std::min(size - done, kBlockSize - self.filled_);
    std::memcpy(self.blocks_[self.handed_ % kBlocks].get() + self.filled_, data + done, n);
    self.filled_ += n;
    done += n;
  }
  // A short count marks the stream failed; errno says why.
  if (done < size) errno = self.seen_failure_;
  return static_cast<ssize_t>(done);
}

int OutputFile::hand_over() {
  std::unique_lock lock(mutex_);
  if (filled_ > 0) {
    sizes_[handed_ % kBlocks] = filled_;
    ++handed_;
    filled_ = 0;
    block_handed_.notify_one();
  }
  // The thread goes on taking blocks back after a failure: waiting ends either way.
  block_done_.wait(lock, [this] { return handed_ - done_ < kBlocks; });
  return failure_;
}

void OutputFile::write_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    block_handed_.wait(lock, [this] { return done_ != handed_ || stopping_; });
    if (done_ == handed_ || (stopping_ && discard_)) return;
    const char* const data = blocks_[done_ % kBlocks].get();
    const size_t size = sizes_[done_ % kBlocks];
    const bool write = failure_ == 0 && !discard_;
    lock.unlock();
    int error = 0;
    // Only whole blocks go past the cache: the last, partial one, and what follows a
    // write the file system would not take so, go through it.
    if (write && direct_ && size != kBlockSize) use_cache();
    for (size_t written = 0; write && written < size;) {
      const ssize_t n = ::write(fd_, data + written, size - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL && direct_) {
          use_cache();
          continue;
        }
        error = errno;
        break;
      }
      written += static_cast<size_t>(n);
      written_ += n;
      if (direct_ && written < size) use_cache();
    }
    if (!direct_ && written_ - flushed_to_ >= kWritebackStep) {
      // Only a start: no waiting here, and a failure is the final sync's to report.
      (void)::sync_file_range(fd_, flushed_to_, written_ - flushed_to_, SYNC_FILE_RANGE_WRITE);
      flushed_to_ = written_;
    }
    lock.lock();
    if (failure_ == 0) failure_ = error;
    ++done_;
    block_done_.notify_one();
  }
}

void OutputFile::use_cache() {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
  direct_ = false;
  // What went past the cache needs no write-back of its own.
  flushed_to_ = written_;
}

int OutputFile::stop(bool discard) {
  if (!writer_.joinable()) return failure_;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    discard_ = discard_ || discard;
  }
  block_handed_.notify_one();
  writer_.join();
  return failure_;
}

int OutputFile::commit() {
  if (file_ == nullptr) return EBADF;
  errno = 0;
  int error = 0;
  // The stream's last writes go to the thread like the others, which is still there.
  if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (seen_failure_ == 0) hand_over();
  // The thread's failure came first: what the stream saw, if anything, followed from it.
  if (const int failed = stop(false); failed != 0) error = failed;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0) {
    if (replace_) {
      if (::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
    } else if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(),
                           RENAME_NOREPLACE) != 0) {
      // A file system that cannot rename without replacing: a second link, which
      // refuses an existing name just the same.
      error = errno;
      if (error == EINVAL) error = ::link(temporary_.c_str(), path_.c_str()) == 0 ? 0 : errno;
      ::unlink(temporary_.c_str());
    }
  }
  if (error != 0) ::unlink(temporary_.c_str());
  return error;
}

void OutputFile::abandon() {
  if (file_ == nullptr) return;
  {
    // What the stream still writes is taken back, not written.
    std::lock_guard lock(mutex_);
    discard_ = true;
  }
  block_handed_.notify_one();
  std::fclose(file_);
  file_ = nullptr;
  stop(true);
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

}  // namespace rx
