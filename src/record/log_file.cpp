#include "record/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
  pending_size_ = 0;
  record_ends_.clear();
  batched_ = false;
  reserve(kInitialRecordSize);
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
  pending_size_ = 0;
  record_ends_.clear();
}

void LogFile::note_written_records(off_t start, size_t written) {
  size_t whole = written == pending_size_ ? written : 0;
  if (whole == 0) {
    for (auto end = record_ends_.rbegin(); end != record_ends_.rend(); ++end) {
      if (*end <= written) {
        whole = *end;
        break;
      }
    }
  }
  for (size_t i = whole; i > 0; --i) {
    if (pending_[i - 1] == '\n') {
      line_end_ = start + static_cast<off_t>(i);
      break;
    }
  }
}

void LogFile::grow(size_t n) {
  const size_t capacity = std::max(pending_capacity_ * 2, pending_size_ + n);
  // Not cleared: the room of a batch that is never used is never touched.
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (pending_size_ > 0) std::memcpy(larger.get(), pending_.get(), pending_size_);
  pending_ = std::move(larger);
  pending_capacity_ = capacity;
}

bool LogFile::write_pending() {
  if (fd_ < 0) return false;
  const off_t start = written_end_;
  size_t done = 0;
  while (done < pending_size_) {
    const ssize_t n = ::write(fd_, pending_.get() + done, pending_size_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      note_written_records(start, done);
      fail(error);
      return false;
    }
    written_end_ += n;
    done += static_cast<size_t>(n);
  }
  // Only a record written whole moves the point the file is cut back to: a record that
  // fails half way is taken away entirely, not down to its last line.
  note_written_records(start, done);
  pending_size_ = 0;
  record_ends_.clear();
  return true;
}

void LogFile::text(std::string_view piece) {
  if (fd_ < 0) return;
  if (kind_ == Kind::binary) {
    append(piece.data(), piece.size());
    return;
  }
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      append(piece.data(), piece.size());
      return;
    }
    append(piece.data(), end);
    append("\r\n", 2);
    piece.remove_prefix(end + 1);
  }
}

void LogFile::take_piece(size_t n, bool may_end_line, const char* format,
                         std::span<const FormatArg> values) {
  if (n == kFormatTooLong) {
    scratch_.clear();
    append_format(scratch_, format, values);
    text(scratch_);
    return;
  }
  const char* const piece = pending_.get() + pending_size_;
  if (kind_ == Kind::text && may_end_line && std::memchr(piece, '\n', n) != nullptr) {
    // Taken again through text(), which writes CR LF for each line end.
    scratch_.assign(piece, n);
    text(scratch_);
    return;
  }
  pending_size_ += n;
}

bool LogFile::put(uint8_t byte) {
  if (fd_ < 0) return false;
  reserve(1);
  pending_[pending_size_++] = static_cast<char>(byte);
  return pending_size_ < kCaptureChunk || write_pending();
}

bool LogFile::end_record() {
  if (fd_ < 0) return false;
  if (batched_ && pending_size_ < kBatch) {
    record_ends_.push_back(pending_size_);
    return true;
  }
  return write_pending();
}

bool LogFile::flush() {
  if (fd_ < 0) return true;
  return pending_size_ == 0 || write_pending();
}

int LogFile::close() {
  if (fd_ < 0) return 0;
  if (pending_size_ > 0 && !write_pending()) return error_;
  if (::close(fd_) != 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  name_.clear();
  return error_;
}

}  // namespace rx
