#pragma once
// The words of one completed command line. Word 0 is the keyword, words 1.. the
// arguments; the word after the last one holds the line's terminator ("\r" or "\n"),
// so a handler that looks at a missing argument sees CR there.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rx {

class CommandWords {
 public:
  // Room for the longest `ephin` line and more.
  static constexpr size_t kMaxWords = 80;
  // A line holds at most this many characters before its terminator.
  static constexpr size_t kMaxLine = 1000;

  // Splits a completed line that ends with CR or LF (the terminator is taken as CR when
  // the line has none). Separators: blank, ":", "," and "/"; runs count as one; a
  // leading separator leaves word 0 empty.
  void split(std::string_view line);

  // The text of word i; empty beyond the stored words.
  std::string_view word(size_t i) const {
    return i < kMaxWords ? std::string_view(words_[i]) : std::string_view();
  }
  // First character of word i, or 0 when the word is empty.
  char first(size_t i) const {
    std::string_view w = word(i);
    return w.empty() ? '\0' : w[0];
  }
  // Number of words minus one, as an unsigned 8-bit value (255 for a line of only CR).
  uint8_t argument_count() const { return argument_count_; }
  // Replaces a word (the dispatcher rewrites word 0 for prompts and function keys).
  void set_word(size_t i, std::string_view text);
  // The line as completed, terminator included.
  std::string_view line() const { return line_; }

 private:
  std::array<std::string, kMaxWords> words_{};
  std::string line_;
  uint8_t argument_count_ = 255;
};

}  // namespace rx
