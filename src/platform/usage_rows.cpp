/*
 * Writes rows to a stdio stream either as aligned columns, tracking the output column to pad each
 * line, or as scdoc source, escaping name and text first.
 */
#include "platform/usage_rows.h"

#include <string_view>

#include "platform/text_wrap.h"

namespace rx {

namespace {

constexpr size_t kLineWidth = 80;
constexpr size_t kNameColumn = 2;

}  // namespace

void print_usage_rows(std::FILE* out, std::span<const UsageRow> rows, size_t text_column) {
  for (const UsageRow& row : rows) {
    const std::string_view name = row.name;
    std::fprintf(out, "%*s%s", static_cast<int>(kNameColumn), "", row.name);
    size_t column = kNameColumn + name.size();
    if (text_column == 0) {
      std::fprintf(out, " %s\n", row.text);
      continue;
    }
    // At least one blank must separate name and text: with text_column 20, a 17-character name
    // ends at 19 and fits, an 18-character one moves the text down.
    if (column + 1 > text_column) {
      std::fputc('\n', out);
      column = 0;
    }
    // text_column must be below 80, as the unsigned subtraction would wrap.
    const auto lines = wrap_words(row.text, kLineWidth - text_column);
    for (const std::string& line : lines) {
      std::fprintf(out, "%*s%s\n", static_cast<int>(text_column - column), "", line.c_str());
      column = 0;
    }
    // Without text lines, nothing above has ended the name's line.
    if (lines.empty()) std::fputc('\n', out);
  }
}

std::string scdoc_escaped(const char* text) {
  std::string escaped;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '*' || *c == '_' || *c == '\\') escaped += '\\';
    escaped += *c;
  }
  return escaped;
}

void print_man_rows(std::FILE* out, std::span<const UsageRow> rows) {
  bool first = true;
  for (const UsageRow& row : rows) {
    if (!first) std::fputc('\n', out);
    first = false;
    std::fprintf(out, "*%s*\n\t%s\n", scdoc_escaped(row.name).c_str(),
                 scdoc_escaped(row.text).c_str());
  }
}

}  // namespace rx
