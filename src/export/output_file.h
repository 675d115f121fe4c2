#pragma once
// A document written under a temporary name beside its own and renamed when complete,
// so that a failure (a full disk, a file-size limit, a reader gone) never leaves a
// half-written file under the name, and a file that was there stays as it was.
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
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  bool replace_ = false;
};

}  // namespace rx
