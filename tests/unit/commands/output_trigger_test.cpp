// The one reader of timed and positioned outputs, under the event output's and the
// control outputs' descriptions: which lines give a mode and which the query form.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/command_words.h"
#include "commands/output_trigger.h"

namespace rx {
namespace {

// The reader returns a value exactly when `mode` is 0 or more. `kind` stays `none` in the rows
// that name neither a time nor a position trigger, and it is compared only when a value came back,
// so the -1 rows can leave it out.
struct TriggerCase {
  const TriggerForm* form;
  const char* line;
  int mode;  // -1: the query form
  TriggerKind kind = TriggerKind::none;
};

// Appends the carriage return that ends a typed line, and starts with fresh words and notes, so no
// row sees what an earlier one left. The notes are dropped; only the returned value is tested.
std::optional<OutputTrigger> read(const TriggerForm& form, const std::string& line) {
  CommandWords words;
  words.split(line + "\r");
  ArgumentNotes notes;
  return read_output_trigger(form, words, notes);
}

TEST(OutputTrigger, ModeWordAndArgumentCount) {
  const TriggerForm* eo = &kEventOutputTrigger;
  const TriggerForm* co = &kControlOutputTrigger;
  const TriggerCase cases[] = {
      {eo, "eo d", 0},
      {eo, "eo D", 0},
      {eo, "eo down", 0},
      {eo, "eo d 1", -1},
      {eo, "eo dx 1 2 3 4 5 6 7", 0},
      {eo, "eo D 1 2 3 4 5 6 7", -1},  // the capital only alone
      {eo, "eo th 1 2 3 4 5 6 7", 1, TriggerKind::time},
      {eo, "eo thigh 1 2 3 4 5 6 7", 1, TriggerKind::time},
      {eo, "eo pl 1 2 3 4 5 6 7", 4, TriggerKind::position},
      {eo, "eo th 1 2 3 4 5 6 7 8", -1},
      {eo, "eo t 1 2 3 4 5 6 7", -1},
      {co, "co 1 l", 0},
      {co, "co 1 h 1 2 3 4 5 6 7", 1},
      {co, "co 1 lx", -1},  // the whole word counts
      {co, "co 1 ht 1 2 3 4 5 6", 3, TriggerKind::time},
      {co, "co 1 ht 1 2 3 4 5 6 7", -1},
      {co, "co 1 hp 1 2 3 4 5 6 7", 5, TriggerKind::position},
      {co, "co 1", -1},
      {co, "co", -1},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<OutputTrigger> t = read(*c.form, c.line);
    // Must come before the reads through `t`: a mismatch ends the test here, and a -1 row that
    // rightly gives no value skips the comparisons below.
    ASSERT_EQ(t.has_value(), c.mode >= 0);
    if (t) {
      EXPECT_EQ(t->mode, c.mode);
      EXPECT_EQ(t->kind, c.kind);
    }
  }
}

TEST(OutputTrigger, LongLinesAskForTheQueryForm) {
  std::string line = "co 1 h";
  for (int i = 0; i < 70; ++i) line += " 1";
  EXPECT_FALSE(read(kControlOutputTrigger, line).has_value());
  CommandWords words;
  ArgumentNotes notes;
  words.split(line + "\r");
  EXPECT_FALSE(read_output_number(kControlOutputTrigger, words, notes).has_value());
  // The same `words` object is split again, so the long line must leave nothing behind. In the
  // table above the mode word follows `eo` directly, while `co` puts a number first; `eo 1`
  // therefore yields no output number.
  words.split("eo 1\r");
  EXPECT_FALSE(read_output_number(kEventOutputTrigger, words, notes).has_value());
}

}  // namespace
}  // namespace rx
