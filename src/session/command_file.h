#pragma once
// Lines of a command file, as the console takes them: the capture tool reads ".all"
// files the same way, so both turn one file into the same frames.
#include <cstdio>
#include <string>

namespace rx {

// The next line of the file into `line`: up to and including its "\n", at most
// CommandWords::kMaxLine characters (a longer line is taken in pieces). False, with
// `line` empty, at the end of the file.
bool read_command_file_line(std::FILE* file, std::string& line);

// Lower-cases a completed line unless it keeps its case: a function key's line, a
// typed frame (led by "@", or by one character and "@"), or the text of a prompt.
void fold_command_line_case(std::string& line, bool prompt_text);

}  // namespace rx
