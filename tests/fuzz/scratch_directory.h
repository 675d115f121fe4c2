#pragma once
// The scratch directory of a fuzz target's process: made at the first use, emptied after
// every input, removed at the exit. Any target that writes files works in it.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace rx::fuzz {

class ScratchDirectory {
 public:
  static ScratchDirectory& get() {
    static ScratchDirectory directory;
    return directory;
  }
  const std::filesystem::path& path() const { return path_; }
  // Removes everything that the last input left.
  void empty() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

 private:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rxfuzz-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  std::filesystem::path path_;
};

// Keeps a fuzzed command text within the scratch directory: a run file named by an
// absolute path could be a device that never ends (a terminal, /dev/zero).
inline void keep_paths_local(std::string& text) {
  for (char& c : text) {
    if (c == '/') c = '_';
  }
}

}  // namespace rx::fuzz
