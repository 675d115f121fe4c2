#pragma once
// One record file: a buffered stream with its own formatted writer. Text files are DOS
// text files: every "\n" written reaches the file as CR LF, while a lone "\r" stays a
// lone CR. Binary files take bytes unchanged. The first write error of a file is kept
// once, as "<name>: <reason>", for the console to show.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

// Write errors not yet shown to the operator, oldest first.
class WriteErrors {
 public:
  void note(std::string_view file_name, int error_number);
  // The oldest error not yet taken, or empty.
  std::string take();
  bool empty() const { return pending_.empty(); }

 private:
  std::deque<std::string> pending_;
};

class LogFile {
 public:
  enum class Kind { text, binary };

  LogFile() = default;
  ~LogFile() { close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates a file that does not exist yet; an existing name is never truncated
  // (the open then fails with EEXIST). Returns 0 or the errno of the failure.
  int create(const std::filesystem::path& path, std::string_view name, Kind kind,
             WriteErrors& errors);
  // Opens a text file for appending, creating it when missing. Returns 0 or errno.
  int open_append(const std::filesystem::path& path, std::string_view name, WriteErrors& errors);

  bool is_open() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }

  // Text, "\n" translated to CR LF in text files.
  void text(std::string_view piece);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One byte unchanged (the raw capture).
  void put(uint8_t byte);

  void flush();
  void close();

 private:
  void write_bytes(const char* bytes, size_t count);
  void note_error(int error_number);
  int open(const std::filesystem::path& path, std::string_view name, const char* mode, Kind kind,
           WriteErrors& errors);

  std::FILE* file_ = nullptr;
  Kind kind_ = Kind::text;
  std::string name_;
  WriteErrors* errors_ = nullptr;
  bool error_noted_ = false;
  // Formatted pieces; grows to the longest piece once and is then reused.
  std::vector<char> scratch_ = std::vector<char>(256);
};

}  // namespace rx
