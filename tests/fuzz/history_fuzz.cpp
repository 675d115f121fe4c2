// The command history file: whatever it holds, the history read from it is at most its
// limit of lines, none empty and none with a control character; lines added are written
// back so that the next console reads the same history; Up and Down walk it to the end
// and back to the line being typed.
//
// Input: the file's bytes, then (after the first 0 byte, if any) lines typed, each ended
// by CR.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/history.h"
#include "fuzz/scratch_directory.h"

namespace {

void check_lines(const std::vector<std::string>& lines) {
  if (lines.size() > rx::CommandHistory::kLimit) std::abort();
  for (const std::string& line : lines) {
    if (line.empty()) std::abort();
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view content = input.substr(0, split);
  const std::string_view typed = split == std::string_view::npos ? "" : input.substr(split + 1);

  rx::fuzz::ScratchDirectory& scratch = rx::fuzz::ScratchDirectory::get();
  // In a folder of its own that the history makes when it first writes.
  const std::filesystem::path file = scratch.path() / "state" / "history";
  std::filesystem::create_directories(file.parent_path());
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) std::abort();
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), out) != content.size()) {
    std::abort();
  }
  std::fclose(out);

  rx::CommandHistory history(file);
  check_lines(history.lines());
  size_t start = 0;
  while (start < typed.size()) {
    size_t end = typed.find('\r', start);
    if (end == std::string_view::npos) end = typed.size();
    history.add(typed.substr(start, end - start));
    start = end + 1;
  }
  check_lines(history.lines());

  // The next console reads what this one wrote.
  const rx::CommandHistory next(file);
  if (next.lines() != history.lines()) std::abort();

  // Up to the oldest line and Down back to the line being typed.
  const std::vector<std::string> lines = history.lines();
  for (size_t i = lines.size(); i > 0; --i) {
    const std::optional<std::string> shown = history.older("typed");
    if (!shown || *shown != lines[i - 1]) std::abort();
  }
  if (history.older("typed")) std::abort();
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::optional<std::string> shown = history.newer();
    if (!shown || *shown != lines[i]) std::abort();
  }
  const std::optional<std::string> back = history.newer();
  if (!lines.empty() && (!back || *back != "typed")) std::abort();
  if (history.newer()) std::abort();
  scratch.empty();
  return 0;
}
