#pragma once
// One record file. Text files are DOS text files: every "\n" written reaches the file as
// CR LF, while a lone "\r" stays a lone CR. Binary files take bytes unchanged.
//
// A record (a row, a header, a block of lines) reaches the file whole or not at all: it
// is gathered and written at its end. When a write fails or falls short (a full disk, a
// file size limit), the file is cut back to the end of its last complete line, closed,
// and error() tells why; nothing written later can run into a torn row.
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

// Messages about record files not yet shown to the operator, oldest first.
class WriteErrors {
 public:
  void note(std::string message);
  // The oldest message not yet taken, or empty.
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

  // Creates a file that does not exist yet; an existing name (a symbolic link too) is
  // never truncated (the open then fails with EEXIST). Returns 0 or the errno of the
  // failure; EINVAL for a name that is no regular file.
  int create(const std::filesystem::path& path, std::string_view name, Kind kind);
  // Opens a text file for appending, creating it when missing. What is appended starts
  // on a line of its own, also when the file's last line has no line end. Returns 0 or
  // errno: ELOOP for a symbolic link, which is never followed.
  int open_append(const std::filesystem::path& path, std::string_view name);
  // Creates the file, or empties one that exists (the batch tool's --force). Returns 0
  // or errno.
  int replace(const std::filesystem::path& path, std::string_view name, Kind kind);

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Text, "\n" translated to CR LF in text files.
  void text(std::string_view piece);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One byte unchanged (the raw capture); written in chunks. False when a chunk's write
  // failed (the file is then closed).
  bool put(uint8_t byte);

  // Ends one record and writes it. False when the write failed: the file is then cut
  // back to its last complete line and closed.
  bool end_record();
  // Writes what is gathered (the raw capture's last bytes); false as for end_record.
  bool flush();
  // Writes what is gathered and closes the file. Returns 0, or the errno of the write
  // or close that failed.
  int close();
  // The errno that stopped the file, 0 when none did.
  int error() const { return error_; }

 private:
  int open(const std::filesystem::path& path, std::string_view name, int flags, Kind kind);
  bool write_pending();
  void fail(int error_number);

  int fd_ = -1;
  Kind kind_ = Kind::text;
  std::string name_;
  int error_ = 0;
  // Bytes of the record being gathered; grows to the longest record once and is reused.
  std::vector<char> pending_;
  off_t written_end_ = 0;  // file offset past everything written
  off_t line_end_ = 0;     // file offset past the last complete line written
  // Formatted pieces; grows to the longest piece once and is then reused.
  std::vector<char> scratch_ = std::vector<char>(256);
};

}  // namespace rx
