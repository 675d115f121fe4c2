// Arguments that did not go out as typed are noted with the value sent: words read as
// numbers that were not wholly numbers, integers kept to their low bits, and scaled
// values held at the limits of their fields. Option letters and text arguments are
// never noted.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "commands/argument_notes.h"
#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "link/frame.h"
#include "model/command_settings.h"
#include "model/model.h"

namespace rx {
namespace {

struct HandlerRun {
  std::optional<ArgumentNote> note;
  std::string frame;    // the whole frame in hex, "40 40 41 67 0C 2A 0D 0A "
  std::string payload;  // its payload alone, "0C"
};

HandlerRun run_line(const std::string& line) {
  CommandWords words;
  words.split(line + "\r");
  const int16_t code = KeywordTable().lookup(words.word(0));
  CommandSettings settings;
  Model model;
  TransmitBuffer buffer{};
  FrameWriter frame(buffer);
  CommandContext context{words, settings, model, frame};
  const CommandHandler handler = keyword_handler(code);
  EXPECT_NE(handler, nullptr) << line;
  if (handler == nullptr) return {};
  const uint16_t n = handler(context);
  std::string bytes;
  std::string payload;
  char hex[4];
  for (uint16_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", buffer[i]);
    bytes += hex;
    if (i >= 4 && i + 3 < n) payload += hex;
  }
  if (!payload.empty()) payload.pop_back();
  return HandlerRun{context.notes.first(), bytes, payload};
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
  const char* const lines[] = {
      "mask 10",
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
      "ss 265 5",    // the channel is checked: 9 is no channel, the query form goes
      "ignore 300",  // skipped, nothing sent for it
      "ppsoff 4.294967295",
      "ppsdelay 0",
      "epoch 65.535",
      "dophys 6553.5",
      "limit 0.04",
      "udatum 47 16777215.999 65535.999999999 3276.7 -3276.8 0",
      "alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 -32768 10",
      "time 12 30 255",
  };
  for (const char* line : lines) {
    const HandlerRun run = run_line(line);
    EXPECT_FALSE(run.note.has_value()) << line << ": word " << (run.note ? run.note->word : 0);
  }
}

using Reason = ArgumentNote::Reason;

// Each scaled value is held at its own field's width and signedness, never wrapped, and
// the note says what went out; integers keep their low bits, with the same kind of note.
TEST(NumberNote, ValuesTheirFieldsCannotHoldAreHeldAtTheLimitAndNoted) {
  struct Case {
    const char* line;
    size_t offset;        // in the payload
    const char* payload;  // the bytes there
    size_t word;          // 0: no note
    Reason reason;
    const char* value_sent;
  };
  constexpr Reason kRange = Reason::out_of_range;
  constexpr Reason kText = Reason::not_a_number;
  const Case cases[] = {
      // 32-bit unsigned nanoseconds
      {"ppsoff 5", 0, "FF FF FF FF", 1, kRange, "4.294967295"},
      {"ppsoff -1", 0, "00 00 00 00", 1, kRange, "0"},
      {"ppsoff 9x", 0, "FF FF FF FF", 1, kText, "4.294967295"},
      {"ppsoff 0.5", 0, "1D CD 65 00", 0, kRange, ""},
      {"ppsoff 0.5x", 0, "1D CD 65 00", 1, kText, "0.5"},
      {"ppsdelay 4.3", 0, "FF FF FF FF", 1, kRange, "4.294967295"},
      {"ppsdelay 1e999", 0, "FF FF FF FF", 1, kRange, "4.294967295"},
      // 16-bit unsigned milliseconds
      {"epoch -40", 0, "00 00", 1, kRange, "0"},
      {"epoch 100", 0, "FF FF", 1, kRange, "65.535"},
      {"epoch 0.25", 0, "00 FA", 0, kRange, ""},
      {"epoch 0.0005x", 0, "00 00", 1, kText, "0"},
      // 16-bit unsigned tenths
      {"dophys -1", 0, "00 00", 1, kRange, "0"},
      {"dophys 7000", 0, "FF FF", 1, kRange, "6553.5"},
      {"dophys 1.26", 0, "00 0D", 0, kRange, ""},
      {"dophys 1.26q", 0, "00 0D", 1, kText, "1.3"},
      {"dopthr 1e9", 0, "FF FF", 1, kRange, "6553.5"},
      {"dopmask -5", 0, "00 00", 1, kRange, "0"},
      {"hr_mask 99999", 0, "FF FF", 1, kRange, "6553.5"},
      {"limit 7000", 0, "FF FF", 1, kRange, "6553.5"},
      // the user datum: 24-bit axis, 16-bit flattening, signed 16-bit decimetre shifts
      {"udatum 47 6378137 298.257223563 -1.5 2 0", 0,
       "2F 61 52 99 00 00 01 2A 0F 54 EB 8B FF F1 00 14 00 00", 0, kRange, ""},
      {"udatum 47 -5 298 0 0 0", 1, "00 00 00 00 00", 2, kRange, "0"},
      {"udatum 47 20000000 298 0 0 0", 1, "FF FF FF 03 E7", 2, kRange, "16777215.999"},
      {"udatum 47 6378137 70000 0 0 0", 6, "FF FF 3B 9A C9 FF", 3, kRange, "65535.999999999"},
      {"udatum 47 6378137 298 4000 0 0", 12, "7F FF", 4, kRange, "3276.7"},
      {"udatum 47 6378137 298 0 -4000 0", 14, "80 00", 5, kRange, "-3276.8"},
      {"udatum 47 6378137 298 0 0 1e9", 16, "7F FF", 6, kRange, "3276.7"},
      {"udatum 300 6378137 298 0 0 0", 0, "2C", 1, kRange, "44"},
      // the alert's height: signed 16-bit whole metres
      {"alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 150.7 10", 17, "00 96 0A", 0, kRange, ""},
      {"alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 40000 10", 17, "7F FF", 14, kRange, "32767"},
      {"alert8 12 31 94 23 59 -5 0 33 30 0 117 0 0 -40000 10", 17, "80 00", 14, kRange, "-32768"},
      // heights: signed 32-bit centimetres, named as sent
      {"hgt 1.234x g", 0, "00 00 00 7B", 1, kText, "1.23"},
      {"hgt 1e8 g", 0, "7F FF FF FF", 1, kRange, "21474836.47"},
      {"hgt -1e8 g", 0, "80 00 00 00", 1, kRange, "-21474836.48"},
      {"hgt -0.005 g", 0, "FF FF FF FF", 0, kRange, ""},
      {"ahp 400.5 m", 0, "00 00 9C 72", 0, kRange, ""},
      {"php 47 30 0 8 30 0 1e12 g", 8, "7F FF FF FF", 7, kRange, "21474836.47"},
      // integers sent with their low bits
      {"mask 300", 0, "2C", 1, kRange, "44"},
      {"mask -5", 0, "FB", 1, kRange, "251"},
      {"time 12 30 300", 2, "2C", 3, kRange, "44"},
      {"date 11 10 70000", 2, "11 70", 3, kRange, "4464"},
      {"pos 256", 0, "00", 1, kRange, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HandlerRun run = run_line(c.line);
    ASSERT_GE(run.payload.size(), c.offset * 3);
    EXPECT_EQ(run.payload.substr(c.offset * 3, std::strlen(c.payload)), c.payload);
    if (c.word == 0) {
      EXPECT_FALSE(run.note.has_value())
          << "word " << run.note->word << " " << run.note->value_sent;
      continue;
    }
    ASSERT_TRUE(run.note.has_value());
    EXPECT_EQ(run.note->word, c.word);
    EXPECT_EQ(run.note->reason, c.reason);
    EXPECT_EQ(run.note->value_sent, c.value_sent);
  }
}

TEST(NumberNote, TextsNameTheWordAndTheValueSent) {
  struct Case {
    ArgumentNote note;
    const char* word;
    const char* text;
  };
  const Case cases[] = {
      {{1, Reason::not_a_number, "0"}, "abc", "mask: 'abc' is not a number, sent 0"},
      {{1, Reason::not_a_whole_number, "1"}, "1.5", "mask: '1.5' is not a whole number, sent 1"},
      {{1, Reason::out_of_range, "4.294967295"}, "5", "mask: 5 is out of range, sent 4.294967295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(argument_note_text("mask", c.word, c.note), c.text);
  }
  // Long words are cut, so that the note keeps to the response line.
  EXPECT_EQ(argument_note_text("averyveryverylongkeyword", std::string(30, '9'),
                               {1, Reason::out_of_range, "0"}),
            "averyveryver: 99999999999999999999 is out of range, sent 0");
}

TEST(NumberNote, ScaledCountsAreWrittenExactly) {
  struct Case {
    int64_t count;
    int decimals;
    const char* text;
  };
  const Case cases[] = {{4294967295, 9, "4.294967295"},
                        {65527, 1, "6552.7"},
                        {250, 3, "0.25"},
                        {0, 3, "0"},
                        {-32768, 1, "-3276.8"},
                        {16777215999, 3, "16777215.999"},
                        {-5, 3, "-0.005"},
                        {INT64_MIN, 0, "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(scaled_count_text(c.count, c.decimals), c.text);
}

}  // namespace
}  // namespace rx
