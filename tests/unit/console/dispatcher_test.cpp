// Argument reading of the `record` command, in both programs and both variants.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "console/console.h"
#include "record/recorder.h"
#include "session/record_command.h"

namespace rx {
namespace {

// One row of the table below, filled by position: the typed line, then the two flags in the order
// parse_record_arguments takes them, then the result. Reordering the fields would silently swap
// the two bools in each row.
struct RecordCase {
  const char* line;
  bool eight_channel_variant;
  bool six_channel_program;
  std::optional<RecordRequest> expected;  // nullopt: illegal command
};

// A keyword without a handler is carried out by the console itself, one row each; the
// two that prompt for their text first (umpx, mail) have both.
TEST(OwnCommands, EveryKeywordWithoutAHandlerIsOneOfTheConsoles) {
  int own = 0;
  for (const KeywordRow& row : kFullKeywordTable) {
    SCOPED_TRACE(row.keyword);
    const bool prompted = row.code == kw::kUmpx || row.code == kw::kMail;
    // The equality works in both directions: a keyword without a handler must be the console's,
    // and one with a handler must not be, apart from the two prompted ones.
    EXPECT_EQ(Console::carries_out(row.code), keyword_handler(row.code) == nullptr || prompted);
    own += Console::carries_out(row.code) ? 1 : 0;
  }
  // The fixed total catches a keyword that moves between the handlers and the console while both
  // lookups still agree, so it has to change together with the table.
  EXPECT_EQ(own, 15);
  EXPECT_FALSE(Console::carries_out(kNoKeyword));
}

TEST(RecordArguments, WordAndModeOrIllegal) {
  using enum RecordAction;
  const RecordCase cases[] = {
      {"record pos", false, false, RecordRequest{rec::pos, open_new}},
      {"record pos w", false, false, RecordRequest{rec::pos, open_new}},
      {"record pos write", false, false, RecordRequest{rec::pos, open_new}},
      {"record alm a", false, false, RecordRequest{rec::alm, append}},
      {"record evt c", false, false, RecordRequest{rec::evt, close}},
      {"record bin", false, false, RecordRequest{rec::bin, open_new}},
      {"record pos x", false, false, std::nullopt},
      {"record", false, false, std::nullopt},
      {"record po", false, false, std::nullopt},
      {"record posx", false, false, std::nullopt},
      {"record vis", false, false, std::nullopt},  // not a recordable word
      {"record abc", false, false, std::nullopt},
      {"record ps8", true, false, RecordRequest{rec::ps8, open_new}},
      {"record et8 c", true, false, RecordRequest{rec::et8, close}},
      {"record pos", true, false, std::nullopt},  // the 8-channel variant's words only
      {"record ext", false, false, RecordRequest{rec::ext, open_new}},
      {"record ext", false, true, std::nullopt},  // no extended-data log
      {"record pos", false, true, RecordRequest{rec::pos, open_new}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.line);
    CommandWords words;
    // The carriage return ends the line as the Enter key would; the table rows leave it out.
    words.split(std::string(c.line) + "\r");
    RecordWords record_words;
    const std::optional<RecordRequest> request =
        parse_record_arguments(words, record_words, c.eight_channel_variant, c.six_channel_program);
    // This has to be an ASSERT, because the branch below tests only request before it reads
    // through both optionals. A mismatch ends the whole test, so later rows are not tried.
    ASSERT_EQ(request.has_value(), c.expected.has_value());
    if (request) {
      EXPECT_EQ(request->code, c.expected->code);
      EXPECT_EQ(request->action, c.expected->action);
    }
  }
}

TEST(RecordArguments, TheSixChannelWordsAreThoseOfItsProgram) {
  CommandWords words;
  words.split("record rg8\r");
  // Both flags are set here, a pairing the table above does not have. The word is refused because
  // it was taken out of the word set, although the 8-channel flag is on.
  RecordWords six = RecordWords().without({"ps8", "rg8", "et8"});
  EXPECT_FALSE(parse_record_arguments(words, six, true, true).has_value());
}

}  // namespace
}  // namespace rx
