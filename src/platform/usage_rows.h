#pragma once
// A program's options, environment variables and keys as rows of a table: --help prints
// them and the man pages are made from the same rows, so the two cannot drift apart.
#include <cstdio>
#include <span>
#include <string>

namespace rx {

struct UsageRow {
  const char* name;  // "-r, --record WORDS", "RXCONSOLE_COM1" or "F1"
  const char* text;  // one paragraph; --help breaks it into lines at blanks
};

// The rows as --help shows them: `name` from column 2 (a name too long for its column
// has the text on the next line), the text from column `text_column`, lines at most
// 80 characters. With `text_column` 0 the text follows the name after one blank.
void print_usage_rows(std::FILE* out, std::span<const UsageRow> rows, size_t text_column);

// The rows as an scdoc definition list: the name in bold on a line of its own, the text
// indented below it. Characters that scdoc would take for markup are escaped.
void print_man_rows(std::FILE* out, std::span<const UsageRow> rows);

// `text` with the characters that scdoc gives a meaning (*, _, \) escaped.
std::string scdoc_escaped(const char* text);

}  // namespace rx
