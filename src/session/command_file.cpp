#include "session/command_file.h"

#include "commands/command_words.h"

namespace rx {

bool read_command_file_line(std::FILE* file, std::string& line) {
  // One line, at most kMaxLine characters; a longer line is taken in pieces.
  line.clear();
  while (line.size() < CommandWords::kMaxLine) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

void fold_command_line_case(std::string& line, bool prompt_text) {
  // A function key's line is its 0 and scan code; scan codes 0x41..0x44 and 0x54..0x5A
  // are the codes of capital letters, which lower-casing would turn into other keys.
  const bool function_key = !line.empty() && line[0] == '\0';
  const bool keep_case = function_key || (!line.empty() && line[0] == '@') ||
                         (line.size() > 1 && line[1] == '@') || prompt_text;
  if (keep_case) return;
  for (char& ch : line) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
}

}  // namespace rx
