#include "record/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace rx {

namespace {

// The raw capture is written in chunks of this size (and whenever the console waits).
constexpr size_t kCaptureChunk = 4096;
constexpr size_t kInitialRecordSize = 4096;

}  // namespace

void WriteErrors::note(std::string message) {
  pending_.push_back(std::move(message));
}

std::string WriteErrors::take() {
  if (pending_.empty()) return {};
  std::string first = std::move(pending_.front());
  pending_.pop_front();
  return first;
}

int LogFile::open(const std::filesystem::path& path, std::string_view name, int flags, Kind kind) {
  close();
  // Never through a symbolic link (O_NOFOLLOW fails with ELOOP), and non-blocking so
  // that a FIFO of that name cannot hold the console in open(); only a regular file is
  // taken. O_CLOEXEC: the shell started by the console does not inherit the descriptor.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno != 0 ? errno : EIO;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return EINVAL;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  kind_ = kind;
  name_ = name;
  error_ = 0;
  pending_.clear();
  pending_.reserve(kInitialRecordSize);
  const off_t size = ::lseek(fd, 0, SEEK_END);
  written_end_ = size > 0 ? size : 0;
  line_end_ = written_end_;
  return 0;
}

int LogFile::create(const std::filesystem::path& path, std::string_view name, Kind kind) {
  // O_EXCL: fail instead of truncating a file (or following a link) that appeared since
  // the name was chosen.
  return open(path, name, O_WRONLY | O_CREAT | O_EXCL, kind);
}

int LogFile::replace(const std::filesystem::path& path, std::string_view name, Kind kind) {
  return open(path, name, O_WRONLY | O_CREAT | O_TRUNC, kind);
}

int LogFile::open_append(const std::filesystem::path& path, std::string_view name) {
  // Read access for the file's last byte only; every write goes to its end. A file that
  // may be written but not read is appended to as it is.
  const int error = open(path, name, O_RDWR | O_CREAT | O_APPEND, Kind::text);
  if (error == EACCES) return open(path, name, O_WRONLY | O_CREAT | O_APPEND, Kind::text);
  if (error != 0) return error;
  if (written_end_ > 0) {
    char last = '\n';
    if (::pread(fd_, &last, 1, written_end_ - 1) == 1 && last != '\n') text("\n");
  }
  return 0;
}

void LogFile::fail(int error_number) {
  error_ = error_number != 0 ? error_number : EIO;
  // A torn row at the end would be glued to whatever is appended later: the file keeps
  // its complete lines only. (Every byte of a raw capture is whole.)
  if (kind_ == Kind::text && line_end_ < written_end_) {
    if (::ftruncate(fd_, line_end_) == 0) written_end_ = line_end_;
  }
  ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

bool LogFile::write_pending() {
  if (fd_ < 0) return false;
  const off_t start = written_end_;
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : EIO);
      return false;
    }
    written_end_ += n;
    done += static_cast<size_t>(n);
  }
  // Only a record written whole moves the point the file is cut back to: a record that
  // fails half way is taken away entirely, not down to its last line.
  for (size_t i = pending_.size(); i > 0; --i) {
    if (pending_[i - 1] == '\n') {
      line_end_ = start + static_cast<off_t>(i);
      break;
    }
  }
  pending_.clear();
  return true;
}

void LogFile::text(std::string_view piece) {
  if (fd_ < 0) return;
  if (kind_ == Kind::binary) {
    pending_.insert(pending_.end(), piece.begin(), piece.end());
    return;
  }
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      pending_.insert(pending_.end(), piece.begin(), piece.end());
      return;
    }
    pending_.insert(pending_.end(), piece.begin(), piece.begin() + static_cast<long>(end));
    pending_.push_back('\r');
    pending_.push_back('\n');
    piece.remove_prefix(end + 1);
  }
}

void LogFile::print(const char* format, ...) {
  if (fd_ < 0) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(scratch_.data(), scratch_.size(), format, args);
  va_end(args);
  if (length >= 0 && static_cast<size_t>(length) >= scratch_.size()) {
    scratch_.resize(static_cast<size_t>(length) + 1);
    length = std::vsnprintf(scratch_.data(), scratch_.size(), format, again);
  }
  va_end(again);
  if (length > 0) text(std::string_view(scratch_.data(), static_cast<size_t>(length)));
}

bool LogFile::put(uint8_t byte) {
  if (fd_ < 0) return false;
  pending_.push_back(static_cast<char>(byte));
  return pending_.size() < kCaptureChunk || write_pending();
}

bool LogFile::end_record() {
  if (fd_ < 0) return false;
  return write_pending();
}

bool LogFile::flush() {
  if (fd_ < 0) return true;
  return pending_.empty() || write_pending();
}

int LogFile::close() {
  if (fd_ < 0) return 0;
  if (!pending_.empty() && !write_pending()) return error_;
  if (::close(fd_) != 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  name_.clear();
  return error_;
}

}  // namespace rx
