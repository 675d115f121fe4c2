/*
 * Cuts one completed line into words in a single pass from left to right. split first makes sure
 * that line_ ends with CR or LF, and its inner loops rely on that terminator instead of testing
 * the length. set_word replaces one stored word afterwards and leaves line_ and the argument count
 * as split set them.
 */
#include "commands/command_words.h"

namespace rx {

namespace {

bool is_separator(char c) {
  return c == ' ' || c == ':' || c == ',' || c == '/';
}
bool is_terminator(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

void CommandWords::set_word(size_t i, std::string_view text) {
  if (i < kMaxWords) words_[i].assign(text);
}

void CommandWords::split(std::string_view line) {
  for (auto& w : words_) w.clear();
  line_.assign(line);
  if (line_.empty() || !is_terminator(line_.back())) line_.push_back('\r');

  size_t i = 0;
  size_t w = 0;
  if (is_terminator(line_[0])) {
    words_[0].assign(1, line_[0]);
  } else if (is_separator(line_[0])) {
    // A leading separator leaves word 0 empty; the words that follow start at 1.
    while (is_separator(line_[i])) ++i;
    w = 1;
    if (is_terminator(line_[i])) words_[w].assign(1, line_[i]);
  }
  while (!is_terminator(line_[i])) {
    if (w == kMaxWords - 1) {
      // The last word receives the rest of the line.
      size_t end = line_.size() - 1;
      words_[w].assign(line_, i, end - i);
      i = end;
      w = kMaxWords;
      break;
    }
    while (!is_separator(line_[i]) && !is_terminator(line_[i])) words_[w].push_back(line_[i++]);
    if (is_terminator(line_[i])) {
      ++w;
      if (w < kMaxWords) words_[w].assign(1, line_[i]);
    } else {
      if (i == 0 || is_separator(line_[i - 1])) {
        ++i;
      } else {
        ++i;
        ++w;
      }
      if (is_terminator(line_[i]) && w < kMaxWords) words_[w].assign(1, line_[i]);
    }
  }
  // w is one past the last word here: "lat 10 20 30" ends with w = 4 and a count of 3. A lone CR
  // leaves w at 0, and the subtraction wraps to 255.
  argument_count_ = static_cast<uint8_t>(w - 1);
}

}  // namespace rx
