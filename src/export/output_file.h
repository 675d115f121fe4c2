#pragma once
// A document written under a temporary name beside its own and renamed when complete,
// so that a failure (a full disk, a file-size limit, a reader gone) never leaves a
// half-written file under the name, and a file that was there stays as it was.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>

namespace rx {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file beside `path`. Unless `replace` is set, a file already
  // under the name is refused with EEXIST, now and again at commit(). 0 or errno.
  int open(const std::filesystem::path& path, bool replace);
  std::FILE* file() const { return file_; }
  bool is_open() const { return file_ != nullptr; }
  // Writes what is buffered, syncs and closes the temporary file and gives it its
  // name: 0, or the errno of the first failure (of a write before it too), after which
  // the temporary file is gone.
  int commit();
  // Closes and removes the temporary file; the name is left as it was.
  void abandon();

 private:
  // The stream writes through here, so that the kernel starts putting what is written
  // on the disk while the rest is still being made, and the sync at commit() has only
  // the last stretch to wait for.
  static ssize_t write_through(void* cookie, const char* data, size_t size);

  std::FILE* file_ = nullptr;
  int fd_ = -1;
  off_t written_ = 0;
  off_t flushed_to_ = 0;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  bool replace_ = false;
};

}  // namespace rx
