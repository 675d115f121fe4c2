// Tab on the command line: keywords, file names after run, keywords and groups after
// help, key words after page.
#include "console/completion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::TempDir;

struct Case {
  std::string typed;
  std::string line;                     // after Tab, the cursor at its end
  std::vector<std::string> candidates;  // listed when it could become several
};

TEST(Completion, KeywordsFilesGroupsAndKeys) {
  TempDir dir;
  for (const char* name : {"94111001.bin", "94111002.BIN", "pages.cmd", ".hidden"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  std::filesystem::create_directory(dir.path() / "captures");
  std::ofstream(dir.path() / "captures" / "day.all") << "x";
  const Case cases[] = {
      {"mas", "mask ", {}},       // one keyword: whole, then a blank
      {"MAS", "mask ", {}},       // typed in capitals
      {"selft", "selftest", {}},  // as far as selftest and selftest8 agree
      {"selftest", "selftest", {"selftest", "selftest8"}},
      {"m", "m", {"mail", "mask", "mode", "mv"}},
      {"zzz", "zzz", {}},  // nothing fits: nothing changes
      {"", "", {}},        // no word begun: no list of all 134
      {"run 94", "run 9411100", {}},
      {"run 9411100", "run 9411100", {"94111001.bin", "94111002.BIN"}},
      {"run p", "run pages.cmd", {}},    // a file: no blank after it
      {"run cap", "run captures/", {}},  // a directory goes on with "/"
      {"run captures/d", "run captures/day.all", {}},
      {"run .h", "run .hidden", {}},  // hidden files only when asked for
      {"run h", "run h", {}},
      {"run " + dir.path().string() + "/pag", "run " + dir.path().string() + "/pages.cmd", {}},
      {"help mas", "help mask ", {}},
      {"help outp", "help outputs ", {}},  // a group
      {"help ou", "help out", {}},
      {"help out", "help out", {"outallrt", "outallwp", "outputs", "outrt"}},
      {"page sk", "page sky ", {}},
      {"page bc", "page bcn", {}},
      {"page bcn", "page bcn", {"bcn", "bcndir"}},
      {"run ", "run ", {"94111001.bin", "94111002.BIN", "captures/", "pages.cmd"}},
      {"mask 1", "mask 1", {}},  // arguments of other keywords: nothing
  };
  const KeywordTable keywords;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string& typed = c.typed;
    const Completion got = complete_word(typed, typed.size(), keywords, dir.path());
    EXPECT_EQ(typed.substr(0, got.word_start) + got.word, c.line);
    EXPECT_EQ(got.candidates, c.candidates);
  }
}

TEST(Completion, OnlyAtTheEndOfAWordAndOnlyTheProgramsKeywords) {
  TempDir dir;
  const KeywordTable keywords;
  // Inside a word nothing happens; at the end of one before more text it completes.
  Completion inside = complete_word("mask 10", 2, keywords, dir.path());
  EXPECT_EQ(inside.word, "ma");
  EXPECT_TRUE(inside.candidates.empty());
  Completion before_text = complete_word("mas 10", 3, keywords, dir.path());
  EXPECT_EQ(before_text.word_start, 0u);
  EXPECT_EQ(before_text.word, "mask ");
  // The six-channel program has no ps8.
  EXPECT_EQ(complete_word("ps", 2, keywords, dir.path()).word, "ps8 ");
  const Completion six = complete_word("ps", 2, KeywordTable::six_channel(), dir.path());
  EXPECT_EQ(six.word, "ps");
  EXPECT_TRUE(six.candidates.empty());
  // A directory that cannot be read completes nothing.
  EXPECT_EQ(complete_word("run nowhere/x", 13, keywords, dir.path()).word, "nowhere/x");
}

}  // namespace
}  // namespace rx
