#include "export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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
  written_ = 0;
  flushed_to_ = 0;
  file_ =
      ::fopencookie(this, "w", cookie_io_functions_t{nullptr, &write_through, nullptr, nullptr});
  if (file_ == nullptr) {
    const int error = errno;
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
  while (done < size) {
    const ssize_t n = ::write(self.fd_, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // a short count marks the stream failed; errno says why
    }
    done += static_cast<size_t>(n);
  }
  self.written_ += static_cast<off_t>(done);
  if (self.written_ - self.flushed_to_ >= kWritebackStep) {
    // Only a start: no waiting here, and a failure is the final sync's to report.
    (void)::sync_file_range(self.fd_, self.flushed_to_, self.written_ - self.flushed_to_,
                            SYNC_FILE_RANGE_WRITE);
    self.flushed_to_ = self.written_;
  }
  return static_cast<ssize_t>(done);
}

int OutputFile::commit() {
  if (file_ == nullptr) return EBADF;
  errno = 0;
  int error = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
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
  std::fclose(file_);
  file_ = nullptr;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

}  // namespace rx
