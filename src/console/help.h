#pragma once
// The help of the right pane: the function keys and the keywords by group, made from the
// rows of the keyword table and of the function keys, so that it lists exactly what the
// program knows. `help` shows the first page (the groups and keys) and, typed again
// while a help page is shown, the next one; `help GROUP` shows a group's first page and
// `help WORD` one keyword: its arguments, what it does and what it sends.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/keyword_table.h"
#include "screen/screen.h"

namespace rx {

struct HelpPage {
  static constexpr size_t kWidth = 39;  // right-pane columns 41..79
  static constexpr size_t kLines = 16;  // rows 2..17 below the heading
  std::string heading;                  // row 1
  std::vector<std::string> lines;
};

class HelpBook {
 public:
  // `eight_channel`: the program serves 8-channel receivers as well (the keys then name
  // both identifiers that they request).
  HelpBook(const KeywordTable& keywords, bool eight_channel);

  // The pages that `help` pages through: the groups and keys, the keys, then every group.
  const std::vector<HelpPage>& pages() const { return pages_; }
  // The first page of the group called `name` ("keys", "position", ...), or nothing.
  std::optional<size_t> group_page(std::string_view name) const;
  // The page of one keyword, or nothing when this program does not know the word.
  std::optional<HelpPage> keyword_page(std::string_view word) const;

 private:
  const KeywordTable& keywords_;
  std::vector<HelpPage> pages_;
  std::vector<std::pair<std::string_view, size_t>> groups_;  // name, first page
};

// The names by which `help` takes the groups: none of them is a keyword.
std::vector<std::string_view> help_group_names();

// Draws a help page in the right pane, with "* Help n/count *" (or "* Help *" when
// `count` is 0) on its bottom border.
void draw_help_page(const HelpPage& page, size_t number, size_t count, Screen& screen);

}  // namespace rx
