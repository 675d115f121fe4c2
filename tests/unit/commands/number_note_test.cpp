// Arguments read as numbers that were not wholly numbers are noted with the value sent;
// what is sent stays as it was. Option letters and text arguments are never noted.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "link/frame.h"
#include "model/command_settings.h"
#include "model/model.h"

namespace rx {
namespace {

// Runs whole command lines through keyword lookup and handler, then looks at the note left in the
// words about an argument that was only partly a number. run_line returns that note with the frame
// as hex text. One test expects a note naming the word and the value sent, the other expects none
// for whole numbers, option letters, names and missing arguments.
struct HandlerRun {
  std::optional<CommandWords::NumberNote> note;
  std::string frame;
};

HandlerRun run_line(const std::string& line) {
  CommandWords words;
  // The line is ended with a carriage return before it is split.
  words.split(line + "\r");
  const int16_t code = KeywordTable().lookup(words.word(0));
  CommandSettings settings;
  Model model;
  TransmitBuffer buffer{};
  FrameWriter frame(buffer);
  CommandContext context{words, settings, model, frame};
  const CommandHandler handler = keyword_handler(code);
  EXPECT_NE(handler, nullptr) << line;
  // EXPECT_NE does not stop the function, so this return keeps a null handler from being called.
  if (handler == nullptr) return {};
  const uint16_t n = handler(context);
  std::string bytes;
  // Room for two hex digits, a space and the terminating zero. Each byte leaves a trailing space,
  // which the expected frames carry too.
  char hex[4];
  for (uint16_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", buffer[i]);
    bytes += hex;
  }
  return HandlerRun{words.number_note(), bytes};
}

TEST(NumberNote, NotesTheWordAndTheValueSent) {
  struct Case {
    const char* line;
    // Counted with the keyword as word 0, so 3o in time 12 3o 00 is word 2.
    size_t word;
    const char* value_sent;
    const char* frame;  // unchanged: what was always sent
  };
  const Case cases[] = {
      {"mask abc", 1, "0", "40 40 41 67 00 26 0D 0A "},
      {"mask 12x", 1, "12", "40 40 41 67 0C 2A 0D 0A "},
      {"pos abc", 1, "0", "40 40 42 61 00 23 0D 0A "},
      {"rng 300z", 1, "44", "40 40 42 67 2C 09 0D 0A "},  // the low 8 bits
      {"dophys 1.5q", 1, "1.5", nullptr},
      {"time 12 3o 00", 2, "3", nullptr},
      {"lat 33 x 1 2", 2, "0", nullptr},  // the first such word of the line
  };
  // The value is the leading number as it was sent: 300z reads as 300, whose low 8 bits are 44
  // (2C), and abc reads as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HandlerRun run = run_line(c.line);
    // Has to be an ASSERT, since the note is dereferenced next.
    ASSERT_TRUE(run.note.has_value());
    EXPECT_EQ(run.note->word, c.word);
    EXPECT_EQ(run.note->value_sent, c.value_sent);
    if (c.frame != nullptr) {
      EXPECT_EQ(run.frame, c.frame);
    }
  }
}

TEST(NumberNote, NumbersLettersAndTextAreNotNoted) {
  // A sign, a leading point and an exponent all belong to a whole number: -5, +7, .5 and 2e1 leave
  // no note.
  const char* const lines[] = {
      "mask 10",
      "mask -5",
      "mask +7",
      "mask",
      "dophys 1.5",
      "dophys .5",
      "dophys 2e1",
      "hgt 100 g",
      "hgt 100.5 m",
      "sm a",
      "ss 1 5",
      "ignore 5 7 9",
      "lat 33 25 0.5",
      "time 12 30 00",
      "date 11 10 94",
      "php 47 30 0 8 30 0 400 g",
      "udatum 1 6378137 298.257 0 0 0",
      "dip 1 n 5",
      "cnfg a 9600 8 1 n",
      "dla s 10",
      "sdop a 1 n",
      "srop a 1 s",
      "seop a p",
      "srci 1 e 3",
      "scs g",
      "setid 5",
      "rcss abcd",
      "nmea gga gll",
      "eo th 11 10 94 12 30 0 0",
      "co 1 l",
      "wp home 47 30 0 8 30 0 400 g 0 0 0",
      "inswpinrt a b b c",
      "addwptort a b",
      "bcncmd a 1 2",
      "satoff 3 12 500",
  };
  for (const char* line : lines) {
    const HandlerRun run = run_line(line);
    EXPECT_FALSE(run.note.has_value()) << line << ": word " << (run.note ? run.note->word : 0);
  }
}

}  // namespace
}  // namespace rx
