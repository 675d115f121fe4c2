#pragma once
// The command lines typed before, oldest first: the last 200, kept across runs in one
// file of one line each. A history that cannot be read or written is simply not kept;
// nothing about it stops the console.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

class CommandHistory {
 public:
  static constexpr size_t kLimit = 200;

  // `file` empty: the lines are kept for this run only.
  explicit CommandHistory(std::filesystem::path file = {});

  // A completed line as typed, without its terminator. An empty line, or the same line
  // as the last one, is not kept twice. The file is written again at once.
  void add(std::string_view line);
  const std::vector<std::string>& lines() const { return lines_; }

  // Recall with Up and Down: the line before the one shown (the first call keeps the
  // line being typed), the line after it (past the newest: the line being typed), or
  // nothing when there is none. A new line ends the recall.
  std::optional<std::string> older(std::string_view being_typed);
  std::optional<std::string> newer();
  void end_recall();

 private:
  void load();
  void save() const;

  std::filesystem::path file_;
  std::vector<std::string> lines_;
  size_t shown_ = 0;  // index of the line shown; lines_.size() when none is
  bool recalling_ = false;
  std::string being_typed_;
};

// The history file: $XDG_STATE_HOME/rxconsole/history, or ~/.local/state/rxconsole/history
// when XDG_STATE_HOME is not set (or not an absolute path); empty without either.
std::filesystem::path history_file_from_environment();

}  // namespace rx
