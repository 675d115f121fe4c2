/*
 * Each pass of the loop cuts one line off the front of the text, so empty text gives no lines.
 */
#include "platform/text_wrap.h"

namespace rx {

std::vector<std::string> wrap_words(std::string_view text, size_t width, size_t indent) {
  std::vector<std::string> lines;
  std::string prefix;
  while (!text.empty()) {
    const size_t room = width - prefix.size();
    size_t cut = text.size();
    if (cut > room) {
      // Searching from room itself keeps a word that exactly fills the line whole.
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;
    }
    lines.push_back(prefix + std::string(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    prefix.assign(indent, ' ');
  }
  return lines;
}

}  // namespace rx
