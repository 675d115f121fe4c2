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
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "conversions/text_format.h"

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
  // One formatted piece, printf's format and values, "\n" translated as by text(). The
  // format is checked against the values and parsed when the program is compiled; the
  // piece is formatted straight into the record being gathered.
  template <typename... Args>
  void print(FormatString<std::decay_t<Args>...> format, const Args&... args) {
    if (fd_ < 0) return;
    const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
    const std::span<const FormatArg> values(list, sizeof...(Args));
    reserve(kPieceRoom);
    const size_t n = format_parsed_to(pending_.get() + pending_size_, kPieceRoom, format, values);
    if (n != kFormatTooLong && !(format.may_end_line && kind_ == Kind::text)) {
      pending_size_ += n;  // the common piece: a number and a comma
      return;
    }
    take_piece(n, format.may_end_line, format.text, values);
  }
  // Text without a line end, made in place: `fill` writes at most `most` bytes at the
  // pointer it is given and returns how many it wrote (a hex line, byte by byte faster
  // than a piece copied in).
  template <typename Fill>
  void put_in_place(size_t most, Fill&& fill) {
    if (fd_ < 0) return;
    reserve(most);
    pending_size_ += fill(pending_.get() + pending_size_);
  }
  // One byte unchanged (the raw capture); written in chunks. False when a chunk's write
  // failed (the file is then closed).
  bool put(uint8_t byte);

  // Ends one record and writes it. False when the write failed: the file is then cut
  // back to its last complete line and closed.
  bool end_record();
  // Records are gathered up to a large piece before they are written (the capture
  // tool, which writes whole files at speed, and the console for a block of frames).
  // A write that fails or falls short then cuts the file back to the end of the last
  // record written whole.
  void set_batched(bool batched) {
    batched_ = batched;
    // Room for a batch and the longest record that may start just before its end, and
    // for the ends of its records (rows are longer than 32 bytes).
    if (batched) {
      reserve(kBatch + kLongestRecord);
      record_ends_.reserve(kBatch / 32);
    }
  }
  // Writes what is gathered (the raw capture's last bytes); false as for end_record.
  bool flush();
  // Writes what is gathered and closes the file. Returns 0, or the errno of the write
  // or close that failed.
  int close();
  // The errno that stopped the file, 0 when none did.
  int error() const { return error_; }

 private:
  // Room for the next piece behind the record being gathered.
  static constexpr size_t kPieceRoom = 512;
  // What batched records gather to before they are written: each write costs the
  // system something of its own beside its bytes, which a quarter of a megabyte makes
  // small, and the batch still stays in the cache it was formatted in.
  static constexpr size_t kBatch = 256 * 1024;
  static constexpr size_t kLongestRecord = 8 * 1024;

  int open(const std::filesystem::path& path, std::string_view name, int flags, Kind kind);
  bool write_pending();
  // Moves the point the file is cut back to past the records among the first `written`
  // bytes of the piece written from `start`.
  void note_written_records(off_t start, size_t written);
  void fail(int error_number);
  // Room for `n` more bytes in the record being gathered (it grows to the longest record
  // once and is then reused).
  void reserve(size_t n) {
    if (pending_capacity_ - pending_size_ < n) grow(n);
  }
  void grow(size_t n);
  void append(const char* bytes, size_t n) {
    reserve(n);
    std::memcpy(pending_.get() + pending_size_, bytes, n);
    pending_size_ += n;
  }
  // Counts a piece formatted behind the record (CR LF for its line ends), or formats it
  // again elsewhere when it did not fit.
  void take_piece(size_t n, bool may_end_line, const char* format,
                  std::span<const FormatArg> values);

  int fd_ = -1;
  Kind kind_ = Kind::text;
  std::string name_;
  int error_ = 0;
  // Bytes of the record being gathered.
  std::unique_ptr<char[]> pending_;
  size_t pending_size_ = 0;
  size_t pending_capacity_ = 0;
  bool batched_ = false;
  // Where each whole record gathered in a batch ends.
  std::vector<size_t> record_ends_;
  off_t written_end_ = 0;  // file offset past everything written
  off_t line_end_ = 0;     // file offset past the last complete line written
  // A piece longer than the room behind the record, or one with a line end.
  std::string scratch_;
};

}  // namespace rx
