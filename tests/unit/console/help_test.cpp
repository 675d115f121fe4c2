// The help of the right pane: made from the keyword and function-key rows, paged, and
// drawn without sending anything.
#include "console/help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/function_keys.h"
#include "platform/text_wrap.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

// The keyword that a group page's line lists, or "" for a continuation line.
std::string listed_word(const std::string& line) {
  // Continuation lines are indented, so a leading blank means that no keyword starts here.
  // Otherwise the word runs to the first blank: "sposr     [DEST]" gives "sposr". A line without a
  // blank is returned whole, since find then gives npos and substr takes that as "up to the end".
  if (line.empty() || line[0] == ' ') return "";
  return line.substr(0, line.find(' '));
}

// Holds the edition by reference, so the edition has to outlive the row.
struct EditionCase {
  const char* name;
  const Edition& edition;
};

TEST(HelpBook, ListsEveryKeywordOfTheProgramOnceAndEveryLineFits) {
  for (const EditionCase& c :
       {EditionCase{"full", full_edition()}, EditionCase{"six-channel", six_channel_edition()}}) {
    SCOPED_TRACE(c.name);
    const HelpBook book(c.edition.keywords, c.edition.eight_channel());
    std::map<std::string, int> listed;
    size_t keys = 0;
    // Page 0 lists the groups, the keys' pages follow, then the keyword groups' pages.
    const size_t first_keywords = book.group_page("position").value_or(0);
    // A missing "position" group becomes 0 and fails here. A value above 1 also proves that at
    // least one page of keys lies between page 0 and the keyword pages, which the page ranges in
    // the loop depend on.
    ASSERT_GT(first_keywords, 1u);
    for (size_t p = 0; p < book.pages().size(); ++p) {
      const HelpPage& page = book.pages()[p];
      EXPECT_LE(page.heading.size(), HelpPage::kWidth) << page.heading;
      EXPECT_LE(page.lines.size(), HelpPage::kLines) << page.heading;
      for (const std::string& line : page.lines) {
        EXPECT_LE(line.size(), HelpPage::kWidth) << line;
        // Continuation lines are counted under the empty word, which is erased after the loop.
        if (p >= first_keywords) ++listed[listed_word(line)];
        if (p >= 1 && p < first_keywords && function_key_named(listed_word(line))) ++keys;
      }
    }
    listed.erase("");
    for (const KeywordRow& row : kFullKeywordTable) {
      const int expected = c.edition.keywords.contains(row.code) ? 1 : 0;
      // Indexing the map adds a zero for a word that was never listed, so an absent keyword
      // compares as 0 instead of needing a lookup of its own. Erasing each one afterwards leaves
      // behind only words that are not in the keyword table.
      EXPECT_EQ(listed[row.keyword], expected) << row.keyword;
      listed.erase(row.keyword);
    }
    // The message is evaluated only when the check fails, so begin() is not dereferenced on an
    // empty map.
    EXPECT_TRUE(listed.empty()) << listed.begin()->first << " is listed but no keyword";
    EXPECT_EQ(keys, kFunctionKeys.size());
  }
}

// The keys' pages give each key the word that `page` takes for it; names and words
// are each one key's.
TEST(HelpBook, EveryKeyIsListedWithTheWordThatPageTakes) {
  const HelpBook book(full_edition().keywords, true);
  std::string keys_text;
  // The keys' pages run up to the first keyword group, so "position" serves as the end of the
  // range. Both groups must exist, as the optionals are dereferenced unchecked.
  for (size_t p = *book.group_page("keys"); p < *book.group_page("position"); ++p) {
    for (const std::string& line : book.pages()[p].lines) keys_text += line + "\n";
  }
  std::set<std::string> seen;
  for (const FunctionKey& key : kFunctionKeys) {
    SCOPED_TRACE(key.name);
    std::string start = key.name;
    // The name is padded to nine columns and the word follows, so F2 is looked for as "F2", seven
    // blanks, "dop" and a blank. The newline in front ties the match to the start of a line, and
    // the blank behind it stops a longer word from matching.
    start.resize(9, ' ');
    start += key.word;
    EXPECT_NE(keys_text.find("\n" + start + " "), std::string::npos) << keys_text;
    // Names and words go into one set, so a word that equals another key's name fails as well as a
    // repeated word.
    EXPECT_TRUE(seen.insert(key.word).second);
    EXPECT_TRUE(seen.insert(key.name).second);
    // Compares addresses: the lookup has to return the row of kFunctionKeys itself, not a copy.
    // The loop variable is a reference for the same reason.
    EXPECT_EQ(function_key_named(key.word), &key);
    std::string lower = key.name;
    // The cast matters because tolower is undefined for negative values other than EOF, and plain
    // char may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(function_key_named(lower), &key);
  }
  EXPECT_EQ(function_key_named("f11"), nullptr);
  EXPECT_NE(keys_text.find("page WORD"), std::string::npos);
  // The hint is expected at a fixed place, the fourteenth line of the first page, so a line added
  // above it breaks this check.
  EXPECT_NE(book.pages()[0].lines[13].find("page WORD"), std::string::npos);
}

TEST(HelpBook, GroupsAreFoundByNamesThatNoKeywordHas) {
  const HelpBook book(full_edition().keywords, true);
  for (std::string_view name : help_group_names()) {
    // Both kinds of name are typed as the word after `help`, so a shared name would be ambiguous.
    EXPECT_EQ(full_edition().keywords.lookup(name), kNoKeyword) << name;
    ASSERT_TRUE(book.group_page(name).has_value()) << name;
    EXPECT_LT(*book.group_page(name), book.pages().size());
  }
  EXPECT_EQ(book.group_page("keys"), 1u);
  EXPECT_FALSE(book.group_page("time").has_value());  // a keyword, not a group
  const HelpPage link = book.pages()[*book.group_page("link")];
  EXPECT_EQ(link.heading, "Link unit commands 1/3");
  // In a group page the keyword fills a ten-column field before its arguments: five letters and
  // five blanks here.
  EXPECT_EQ(link.lines[0], "sposr     [DEST]");
}

TEST(HelpBook, KeywordPageGivesArgumentsWhatItDoesAndWhatItSends) {
  const HelpBook full(full_edition().keywords, true);
  struct Case {
    const char* word;
    std::vector<std::string> first_lines;
  };
  // Each row gives only the opening lines of its page, as many as the case needs. The last two
  // show arguments too long for one line going on with an indent of two blanks.
  const Case cases[] = {
      {"mask",
       {"mask [DEG]", "satellite elevation mask angle (Ag)", "",
        "DEG: elevation mask angle in whole", "degrees, 0..90; satellites below it are",
        "not used. Left out: asks for the mask", "in force.", "", "Sends the message Ag.",
        "Group: selection (help selection)"}},
      {"pos",
       {"pos [RATE]", "position output (Ba)", "", "RATE: seconds between position outputs,",
        "1..254; 0 sends one and stops the", "output, 255 sends one and keeps the",
        "rate in force. Left out: 0, which stops", "it."}},
      {"refpt",
       {"refpt [LAT(3) LON(3) HGT]", "set and show the reference point (no", "  message)", ""}},
      {"eo", {"eo [d | th|tl DATE(3) H M S MS | ph|pl", "  LAT(3) LON(3) R]", "event output (Ro)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<HelpPage> page = full.keyword_page(c.word);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->heading, std::string("Help: ") + c.word);
    // Guards the indexing below; a page may have more lines than the row lists.
    ASSERT_GE(page->lines.size(), c.first_lines.size());
    for (size_t i = 0; i < c.first_lines.size(); ++i) EXPECT_EQ(page->lines[i], c.first_lines[i]);
  }
  EXPECT_FALSE(full.keyword_page("xyz").has_value());
}

// Every keyword's page says in full what its arguments mean and what leaving them out
// does, and where it sends; none is cut off at the foot of the pane.
TEST(HelpBook, EveryKeywordPageSaysWhatItsArgumentsMeanInFull) {
  const HelpBook full(full_edition().keywords, true);
  for (const KeywordRow& row : kFullKeywordTable) {
    SCOPED_TRACE(row.keyword);
    const std::string details = row.details;
    const bool no_arguments = details.starts_with("Takes no arguments");
    EXPECT_TRUE(no_arguments || details.find("Left out") != std::string::npos ||
                details.find("left out") != std::string::npos)
        << details;
    // Ties the two columns of a row together: an empty argument column requires the text to begin
    // with "Takes no arguments".
    if (std::string_view(row.arguments).empty()) {
      EXPECT_TRUE(no_arguments) << details;
    }
    const std::optional<HelpPage> page = full.keyword_page(row.keyword);
    ASSERT_TRUE(page.has_value());
    ASSERT_LE(page->lines.size(), HelpPage::kLines);
    std::string text;
    for (const std::string& line : page->lines) {
      EXPECT_LE(line.size(), HelpPage::kWidth);
      text += line + "\n";
    }
    // The details are wrapped to the pane's width again and searched for as one block of whole
    // lines. A page that dropped its last line, or broke the text elsewhere, would not contain the
    // block.
    std::string wrapped;
    for (const std::string& line : wrap_words(details, HelpPage::kWidth)) wrapped += line + "\n";
    EXPECT_NE(text.find(wrapped), std::string::npos) << text;
    EXPECT_NE(text.find("Group: "), std::string::npos) << text;
    EXPECT_NE(text.find("Sends "), std::string::npos) << text;
  }
  const HelpBook six(six_channel_edition().keywords, false);
  EXPECT_FALSE(six.keyword_page("ps8").has_value());
  EXPECT_TRUE(six.keyword_page("pos").has_value());
  // Without 8-channel receivers the keys name only the 6-channel identifier.
  EXPECT_EQ(six.pages()[1].lines[2], "F2       dop    DOP table (Bc)");
  EXPECT_EQ(full.pages()[1].lines[2], "F2       dop    DOP table (Bc/Ec)");
}

// A started console on fake devices, shared by the command tests below. After construction it has
// taken in one message and its record of sent bytes is empty.
struct Rig {
  explicit Rig(const Edition& edition = full_edition())
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {
    // The answers to the start-up prompts are queued before start() runs: two Enter keys for an
    // edition that asks for the channels, one for the other.
    terminal.type(edition.channel_prompt() ? "\r\r" : "\r");
    EXPECT_TRUE(console.start());
    // A complete Ag message with the mask angle 10 (0x0A). Its checksum is the XOR of the bytes
    // after the two @ signs: 0x41 ^ 0x67 = 0x26, and 0x26 ^ 0x0A = 0x2C. Changing the angle means
    // changing the checksum too.
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
    // Drops whatever was sent during start-up, so that an empty port.sent in a test speaks for the
    // typed commands alone.
    port.sent.clear();
  }
  void type_line(const std::string& line) {
    terminal.type(line + "\r");
    // Runs the console until the typed keys are used up. The limit of 1000 passes keeps a console
    // that stops reading keys from hanging the test.
    for (int i = 0; i < 1000 && !terminal.keys.empty(); ++i) console.iterate();
  }
  std::string row(int r) { return console.screen().row_text(r); }
  // Columns 41.. of a row of the two panes (behind the left pane's line and a blank).
  std::string pane_row(int r) {
    const std::string text = row(r);
    // The line character takes three bytes in UTF-8, so adding 4 skips it and one blank. The
    // offset counts bytes, not columns. A row without the line gives an empty string.
    const size_t line = text.find("\u2551");
    return line == std::string::npos ? "" : text.substr(line + 4);
  }

  // The console is built from the members above it, so it has to stay declared last: members are
  // constructed in this order and destroyed in reverse, which lets the console go before the
  // devices it was given.
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

TEST(HelpCommand, PagesOnWhenTypedAgainAndSendsNothing) {
  Rig rig;
  rig.type_line("help");
  rx::testing::expect_golden_file("core/help_first_page.txt", rig.console.screen().text());
  EXPECT_TRUE(rig.port.sent.empty());
  rig.type_line("help");
  EXPECT_EQ(rig.pane_row(1).substr(0, 13), "Function keys");
  EXPECT_NE(rig.row(18).find("* Help 2/"), std::string::npos);
  // Going to a group also moves the place from which a bare `help` goes on. The wrap tested next
  // relies on this group being the last page of the book.
  rig.type_line("help console");
  EXPECT_EQ(rig.pane_row(1).substr(0, 16), "Console commands");
  rig.type_line("help");  // the page after the last goes back to the first
  EXPECT_NE(rig.row(18).find("* Help 1/"), std::string::npos);
  rig.type_line("help mask");
  rx::testing::expect_golden_file("core/help_mask.txt", rig.console.screen().text());
  rig.type_line("help");  // after one keyword's page: the first page
  EXPECT_NE(rig.row(18).find("* Help 1/"), std::string::npos);
  EXPECT_TRUE(rig.port.sent.empty());
  EXPECT_EQ(rig.console.input().words.word(0), "help");
}

TEST(HelpCommand, PageDownAndPageUpPageWhileHelpIsShown) {
  Rig rig;
  rig.terminal.press_function_key(0x51);  // PgDn: no help shown, nothing happens
  // A function key leaves no typed line to wait for, so a fixed number of passes is run: four for
  // one key, eight further down for two.
  for (int i = 0; i < 4; ++i) rig.console.iterate();
  EXPECT_EQ(rig.row(18).find("* Help"), std::string::npos);
  rig.type_line("help");
  rig.terminal.press_function_key(0x51);
  for (int i = 0; i < 4; ++i) rig.console.iterate();
  EXPECT_NE(rig.row(18).find("* Help 2/"), std::string::npos);
  // From page 2 the first press leads to page 1 and the second wraps to the end.
  rig.terminal.press_function_key(0x49);  // PgUp twice: back past the first to the last
  rig.terminal.press_function_key(0x49);
  for (int i = 0; i < 8; ++i) rig.console.iterate();
  // Built with the same arguments as the full edition's help, so the number of the last page
  // follows the tables and need not be written here.
  const HelpBook book(full_edition().keywords, true);
  const std::string last = std::to_string(book.pages().size());
  EXPECT_NE(rig.row(18).find("* Help " + last + "/" + last + " *"), std::string::npos)
      << rig.row(18);
  // The prompt has to stay in its row while the pane above it is paged.
  EXPECT_EQ(rig.row(19).substr(0, 15), "Enter Command: ");
  EXPECT_TRUE(rig.port.sent.empty());
}

TEST(HelpCommand, UnknownWordIsSaidAndStreamsDoNotDrawOverHelp) {
  Rig rig;
  rig.type_line("help xyz");
  // The message itself is 70 characters long; the two blanks behind it check that nothing follows
  // directly.
  EXPECT_EQ(rig.row(22).substr(0, 72),
            "Response: help: no keyword or group 'xyz'; help alone lists the groups  ");
  rig.type_line("help");
  const std::string shown = rig.console.screen().text();
  // A visible-satellites frame, whose page shows only in its own display mode.
  std::vector<uint8_t> bb{'@', '@', 'B', 'b'};
  // Four header bytes and 85 data bytes, all zero. The checksum is taken after the resize and
  // before anything is appended, starting at index 2 to leave out the @ signs. Zeros do not alter
  // an XOR, so it comes to 0x42 ^ 0x62 = 0x20, and the whole frame has 92 bytes.
  bb.resize(4 + 85, 0);
  uint8_t checksum = 0;
  for (size_t i = 2; i < bb.size(); ++i) checksum ^= bb[i];
  bb.push_back(checksum);
  bb.push_back('\r');
  bb.push_back('\n');
  rig.port.feed(bb);
  rig.console.iterate();
  // Compares the entire screen with the copy taken before the frame, so a change outside the pane
  // would fail too.
  EXPECT_EQ(rig.console.screen().text(), shown);
  // A function key takes the pane back; help starts again at the first page.
  rig.terminal.press_function_key(0x3B);
  for (int i = 0; i < 4; ++i) rig.console.iterate();
  EXPECT_EQ(rig.console.display().display_mode, 0);
  rig.type_line("help");
  EXPECT_NE(rig.row(18).find("* Help 1/"), std::string::npos);
}

TEST(HelpCommand, SixChannelProgramListsItsOwnKeywords) {
  Rig rig(six_channel_edition());
  rig.type_line("help com");
  // The 6-channel edition has to refuse this word with the same response as a word that does not
  // exist.
  EXPECT_NE(rig.row(22).find("no keyword or group 'com'"), std::string::npos);
  rig.type_line("help outputs");
  // The search covers the whole screen, not just the pane, so "ps8" must not appear anywhere on
  // it. The line for "pos" shows that the group page was really drawn, without which the absence
  // would prove nothing.
  const std::string pane = rig.console.screen().text();
  EXPECT_NE(pane.find("pos       [RATE]"), std::string::npos);
  EXPECT_EQ(pane.find("ps8"), std::string::npos);
}

}  // namespace
}  // namespace rx
