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
  file_ = ::fdopen(fd, "w");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    return error;
  }
  path_ = path;
  replace_ = replace;
  return 0;
}

int OutputFile::commit() {
  if (file_ == nullptr) return EBADF;
  errno = 0;
  int error = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::fsync(::fileno(file_)) != 0) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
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
  ::unlink(temporary_.c_str());
}

}  // namespace rx
