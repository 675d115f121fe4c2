#include "console/help.h"

#include <algorithm>
#include <cstdio>

#include "console/function_keys.h"
#include "platform/text_wrap.h"
#include "screen/regions.h"

namespace rx {

namespace {

// One row per keyword group: the name `help` takes and its heading, in the order of
// kKeywordFamilies.
struct HelpGroup {
  KeywordFamily family;
  const char* name;
  const char* heading;
};

constexpr HelpGroup kHelpGroups[] = {
    {KeywordFamily::time_position, "position", "time, date, position, datum"},
    {KeywordFamily::selection, "selection", "satellites, DOP, integrity"},
    {KeywordFamily::options, "options", "receiver options"},
    {KeywordFamily::output_requests, "outputs", "output requests"},
    {KeywordFamily::data_input, "data", "data input, tests, alerts"},
    {KeywordFamily::beacon_logic, "beacon", "beacon, oscillator, CC logic"},
    {KeywordFamily::link_unit, "link", "link unit commands"},
    {KeywordFamily::navigation, "navigation", "waypoints and routes"},
    {KeywordFamily::local, "console", "console commands"},
};
static_assert(std::size(kHelpGroups) == kKeywordFamilies.size());

constexpr const char* kKeysName = "keys";
constexpr const char* kKeysHeading = "function keys";

std::string capitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}
constexpr size_t kWordColumn = 10;  // the longest keyword has 9 letters

std::string padded(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// The lines of one keyword in a group's list: the word and its arguments.
std::vector<std::string> keyword_lines(const KeywordRow& row) {
  std::string text = padded(row.keyword, kWordColumn) + row.arguments;
  return wrap_words(text, HelpPage::kWidth, kWordColumn);
}

// The identifier that a keyword's help names in its closing brackets, or "".
std::string_view sent_identifier(std::string_view help) {
  if (help.size() < 4 || help[help.size() - 4] != '(' || help.back() != ')') return {};
  return help.substr(help.size() - 3, 2);
}

constexpr size_t kKeyColumn = 9;      // the longest key name, "Shift+F1", and a blank
constexpr size_t kKeyWordColumn = 7;  // the longest word `page` takes, "bcndir", and a blank

// A key's line: its name, the word `page` takes for it, what it shows and requests.
std::vector<std::string> key_lines(const FunctionKey& key, bool eight_channel) {
  std::string text = padded(key.name, kKeyColumn) + padded(key.word, kKeyWordColumn) + key.help;
  const std::string_view six = key.id_6;
  const std::string_view eight = key.id_8;
  if (!six.empty()) {
    text += " (";
    text += six;
    if (eight_channel && eight != six) {
      text += '/';
      text += eight;
    }
    text += ')';
  }
  return wrap_words(text, HelpPage::kWidth, kKeyColumn + kKeyWordColumn);
}

// Splits a list into pages under one heading; a group of lines stays on one page.
void add_pages(std::vector<HelpPage>& pages, const std::string& heading,
               const std::vector<std::vector<std::string>>& entries) {
  std::vector<HelpPage> added;
  for (const std::vector<std::string>& entry : entries) {
    if (added.empty() || added.back().lines.size() + entry.size() > HelpPage::kLines) {
      added.push_back(HelpPage{heading, {}});
    }
    added.back().lines.insert(added.back().lines.end(), entry.begin(), entry.end());
  }
  if (added.empty()) return;
  if (added.size() > 1) {
    for (size_t i = 0; i < added.size(); ++i) {
      added[i].heading += " " + std::to_string(i + 1) + "/" + std::to_string(added.size());
    }
  }
  pages.insert(pages.end(), added.begin(), added.end());
}

}  // namespace

std::vector<std::string_view> help_group_names() {
  std::vector<std::string_view> names{kKeysName};
  for (const HelpGroup& group : kHelpGroups) names.emplace_back(group.name);
  return names;
}

HelpBook::HelpBook(const KeywordTable& keywords, bool eight_channel) : keywords_(keywords) {
  HelpPage index{"Help: keys and keyword groups", {}};
  index.lines.push_back(padded(kKeysName, 11) + kKeysHeading);
  for (const HelpGroup& group : kHelpGroups) {
    index.lines.push_back(padded(group.name, 11) + group.heading);
  }
  index.lines.push_back("");
  index.lines.push_back("help NAME|WORD: a group, or a keyword");
  index.lines.push_back("help again, or PgDn, PgUp: other pages");
  index.lines.push_back("page WORD, Esc 1..0: keys (help keys)");
  index.lines.push_back("Tab completes; Up, Down: earlier lines");
  index.lines.push_back("Ctrl-U clears the line");
  pages_.push_back(index);

  groups_.emplace_back(kKeysName, pages_.size());
  std::vector<std::vector<std::string>> keys;
  // Every key can be typed as `page` and its word, on terminals that cannot send it.
  keys.push_back({"Any terminal: page WORD, Esc 1..0"});
  for (const FunctionKey& key : kFunctionKeys) keys.push_back(key_lines(key, eight_channel));
  add_pages(pages_, capitalised(kKeysHeading), keys);

  for (const HelpGroup& group : kHelpGroups) {
    std::vector<std::vector<std::string>> entries;
    keywords.for_each_in(group.family,
                         [&](const KeywordRow& row) { entries.push_back(keyword_lines(row)); });
    if (entries.empty()) continue;
    groups_.emplace_back(group.name, pages_.size());
    add_pages(pages_, capitalised(group.heading), entries);
  }
}

std::optional<size_t> HelpBook::group_page(std::string_view name) const {
  for (const auto& [group, page] : groups_) {
    if (group == name) return page;
  }
  return std::nullopt;
}

std::optional<HelpPage> HelpBook::keyword_page(std::string_view word) const {
  const int16_t code = keywords_.lookup(word);
  if (code == kNoKeyword) return std::nullopt;
  const KeywordRow& row = kFullKeywordTable[code];
  HelpPage page{std::string("Help: ") + row.keyword, {}};
  auto add = [&page](const std::vector<std::string>& lines) {
    page.lines.insert(page.lines.end(), lines.begin(), lines.end());
  };
  // What the keyword is and what its arguments mean come first and always fit; where
  // it sends and the notation of the argument line follow while there is room.
  add(wrap_words(std::string(row.keyword) + " " + row.arguments, HelpPage::kWidth, 2));
  add(wrap_words(row.help, HelpPage::kWidth, 2));
  page.lines.push_back("");
  add(wrap_words(row.details, HelpPage::kWidth));
  const std::string_view sent = sent_identifier(row.help);
  std::vector<std::string> tail;
  tail.push_back(sent.empty() ? std::string("Sends nothing to the receiver.")
                              : "Sends the message " + std::string(sent) + ".");
  for (const HelpGroup& group : kHelpGroups) {
    if (group.family == row.family) {
      tail.push_back(std::string("Group: ") + group.name + " (help " + group.name + ")");
    }
  }
  if (page.lines.size() + 1 + tail.size() <= HelpPage::kLines) page.lines.push_back("");
  add(tail);
  const std::vector<std::string> legend = wrap_words(
      "UPPER CASE: a value; a|b: the letters accepted; (n): n values; [ ]: may be left out.",
      HelpPage::kWidth);
  if (page.lines.size() + 1 + legend.size() <= HelpPage::kLines) {
    page.lines.push_back("");
    add(legend);
  }
  if (page.lines.size() > HelpPage::kLines) page.lines.resize(HelpPage::kLines);
  return page;
}

void draw_help_page(const HelpPage& page, size_t number, size_t count, Screen& screen) {
  draw_region(screen, ScreenRegion::right_pane);
  select_region(screen, ScreenRegion::right_pane);
  screen.hide_cursor();
  screen.gotoxy(1, 1);
  screen.write(std::string_view(page.heading).substr(0, HelpPage::kWidth));
  int row = 2;
  for (const std::string& line : page.lines) {
    if (row > 17) break;
    screen.gotoxy(1, row++);
    screen.write(std::string_view(line).substr(0, HelpPage::kWidth));
  }
  char title[32];
  if (count == 0) {
    std::snprintf(title, sizeof title, "* Help *");
  } else {
    std::snprintf(title, sizeof title, "* Help %zu/%zu *", number, count);
  }
  const int column = static_cast<int>((40 - std::string_view(title).size()) / 2);
  screen.gotoxy(column, 18);
  screen.write(title);
  screen.show_cursor();
}

}  // namespace rx
