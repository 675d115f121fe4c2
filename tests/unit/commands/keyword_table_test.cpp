// The keyword rows: codes, the two programs' subsets, families, and help texts that say
// what each handler sends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "link/frame.h"
#include "model/command_settings.h"
#include "model/model.h"

namespace rx {
namespace {

TEST(KeywordTable, CodesAreTablePositionsAndWordsAreUnique) {
  std::set<std::string_view> words;
  for (int i = 0; i < kKeywordCount; ++i) {
    const KeywordRow& row = kFullKeywordTable[i];
    EXPECT_EQ(row.code, i) << row.keyword;
    EXPECT_TRUE(words.insert(row.keyword).second) << row.keyword;
    EXPECT_EQ(KeywordTable().lookup(row.keyword), i) << row.keyword;
  }
  EXPECT_EQ(kw::kQuit, 0);
  EXPECT_EQ(kw::kDsp6, 54);
  EXPECT_EQ(kw::kRcsx, 129);
  EXPECT_EQ(kw::kPub, 130);  // added after the first 130, whose codes stay
  EXPECT_EQ(kw::kHelp, 131);
  EXPECT_EQ(kw::kServe, 132);
  EXPECT_EQ(kw::kPage, 133);
  EXPECT_EQ(kw::kNtrip, 134);
  EXPECT_EQ(KeywordTable().lookup("don't care"), kNoKeyword);
  EXPECT_EQ(KeywordTable().lookup("QUIT"), kNoKeyword);
}

TEST(KeywordTable, SixChannelProgramLeavesOutTwelveAndKeepsTheCodes) {
  const KeywordTable six = KeywordTable::six_channel();
  // The receiver console's 130 words, and `pub`, `help`, `serve`, `page` and `ntrip`
  // added after them.
  EXPECT_EQ(KeywordTable().size(), 135);
  EXPECT_EQ(six.size(), 123);
  for (const char* word : {"com", "hr_mask", "isolate", "flight", "limit", "dto", "ps8", "dp8",
                           "rg8", "et8", "selftest8", "alert8"}) {
    EXPECT_EQ(six.lookup(word), kNoKeyword) << word;
    EXPECT_NE(KeywordTable().lookup(word), kNoKeyword) << word;
  }
  EXPECT_EQ(six.lookup("alert"), kw::kAlert);
  EXPECT_EQ(six.lookup("rcsx"), kw::kRcsx);
  EXPECT_FALSE(six.contains(kw::kCom));
  EXPECT_TRUE(six.contains(kw::kQuit));
}

TEST(KeywordTable, EveryKeywordIsInOneFamilyAndLocalOnesHaveNoHandler) {
  std::set<int16_t> seen;
  int six_channel_rows = 0;
  for (const KeywordFamily family : kKeywordFamilies) {
    int16_t previous = -1;
    KeywordTable().for_each_in(family, [&](const KeywordRow& row) {
      EXPECT_EQ(row.family, family);
      EXPECT_GT(row.code, previous) << "table order";
      previous = row.code;
      EXPECT_TRUE(seen.insert(row.code).second) << row.keyword;
      // The dispatcher carries out the local commands and dsp6; the others have handlers.
      const bool dispatcher_runs_it = family == KeywordFamily::local || row.code == kw::kDsp6;
      EXPECT_EQ(keyword_handler(row.code) == nullptr, dispatcher_runs_it) << row.keyword;
    });
    KeywordTable::six_channel().for_each_in(family, [&](const KeywordRow& row) {
      EXPECT_NE(row.code, kw::kCom);
      ++six_channel_rows;
    });
  }
  EXPECT_EQ(static_cast<int>(seen.size()), kKeywordCount);
  EXPECT_EQ(six_channel_rows, 123);
}

// A word that is no keyword finds the keywords one typing slip away (two for longer
// words): a letter wrong, missing, added, or two swapped.
TEST(KeywordTable, NearestKeywordsToATypingSlip) {
  struct Case {
    const char* word;
    std::vector<const char*> nearest;
  };
  const Case cases[] = {
      {"maks", {"mask"}},         // two letters swapped
      {"mas", {"mask"}},          // one missing
      {"makss", {"mask"}},        // one added, one swapped
      {"selftes", {"selftest"}},  // the nearer only, not selftest8
      {"hrmask", {"hr_mask"}},
      {"recrod", {"record"}},
      {"qiut", {"quit"}},
      {"xyz", {}},  // nothing that close
      {"q", {}},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", {}},
  };
  const KeywordTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<std::string> got;
    for (int16_t code : table.nearest(c.word, 3)) got.emplace_back(kFullKeywordTable[code].keyword);
    EXPECT_EQ(got, std::vector<std::string>(c.nearest.begin(), c.nearest.end()));
  }
  // The six-channel program suggests only its own keywords.
  const KeywordTable six = KeywordTable::six_channel();
  EXPECT_TRUE(six.nearest("ps9", 3).empty() ||
              kFullKeywordTable[six.nearest("ps9", 3)[0]].keyword != std::string("ps8"));
  EXPECT_EQ(table.nearest("ps9", 1), std::vector<int16_t>{kw::kPs8});
}

TEST(KeywordTable, HelpLinesFitTheScreen) {
  for (const KeywordRow& row : kFullKeywordTable) {
    std::string line = row.keyword;
    if (*row.arguments != '\0') line += std::string(" ") + row.arguments;
    line += std::string("  ") + row.help;
    EXPECT_LE(line.size(), 78u) << line;
    EXPECT_GT(std::string_view(row.help).size(), 10u) << row.keyword;
  }
}

// The identifier in brackets at the end of a help text, or "" when there is none.
std::string help_identifier(std::string_view help) {
  if (help.size() < 4 || help.substr(help.size() - 4, 1) != "(" || help.back() != ')') return "";
  return std::string(help.substr(help.size() - 3, 2));
}

// The identifier of the frame that the handler builds for the line, or "" for none.
std::string sent_identifier(CommandHandler handler, const std::string& line) {
  CommandWords words;
  words.split(line + "\r");
  CommandSettings settings;
  Model model;
  TransmitBuffer buffer{};
  FrameWriter frame(buffer);
  CommandContext context{words, settings, model, frame};
  if (handler(context) < 7) return "";
  return std::string{static_cast<char>(buffer[2]), static_cast<char>(buffer[3])};
}

// Each handler's help names the message that it sends, with the arguments left out (the
// query forms) or with a full line of them (the loads, which send nothing on a short one).
TEST(KeywordTable, HelpNamesTheMessageTheHandlerSends) {
  std::string many;
  for (size_t i = 1; i < CommandWords::kMaxWords; ++i) many += " 1";
  for (const KeywordRow& row : kFullKeywordTable) {
    const CommandHandler handler = keyword_handler(row.code);
    if (handler == nullptr) continue;
    std::string sent = sent_identifier(handler, row.keyword);
    if (sent.empty()) sent = sent_identifier(handler, row.keyword + many);
    EXPECT_EQ(help_identifier(row.help), sent) << row.keyword << ": " << row.help;
  }
  EXPECT_EQ(help_identifier(kFullKeywordTable[kw::kDsp6].help), "Bz");
  EXPECT_EQ(help_identifier(kFullKeywordTable[kw::kRefpt].help), "");
  EXPECT_EQ(help_identifier(kFullKeywordTable[kw::kQuit].help), "");
}

}  // namespace
}  // namespace rx
