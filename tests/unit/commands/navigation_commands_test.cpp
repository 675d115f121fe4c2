// Waypoint, route and navigation commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/keyword_table.h"
#include "commands/navigation_handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// Runs waypoint, route and navigation command lines on a bench and compares the frames they build
// with payloads written as hex text. The table test gives each row a new bench, runs an optional
// earlier line to fill the stored values, then compares frame and settings. A second test fills a
// bench first and shows that lines with too few arguments build no frame and leave the compared
// values as they were. The last test asks the keyword table which codes have a handler. Names
// travel in 14-byte blocks: two bytes 00, then up to 12 characters padded with 00.
constexpr const char* kHomeBlock = "00 00 68 6F 6D 65 00 00 00 00 00 00 00 00";
// Fills the place of a name that leg was not given: leg alone sends it twice, leg home sends it
// ahead of the home block. It is as long as a name block, so the payload keeps its 28 bytes.
constexpr const char* kPlaceholder = "FF FF 4E 4F 4E 45 00 20 20 20 20 20 20 20";

std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    // An empty part is skipped before the separator is added; otherwise it would leave a double
    // space and the text would no longer match.
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

// One command line and the frame it must build; the payload is given as hex text.
struct NavigationCase {
  const char* line;
  CommandHandler handler;
  const char* id;
  std::string payload;
  // Sees the settings as they stand after the line has run; a plain function pointer, so the
  // lambdas in the table must capture nothing.
  void (*check)(const CommandSettings&) = nullptr;
  const char* before = nullptr;
};

void run_cases(const std::vector<NavigationCase>& cases) {
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.before ? std::string(c.before) + " then " + c.line : std::string(c.line));
    CommandBench bench;
    // The earlier line goes through the same handler and its frame is ignored; only what it stored
    // matters, as in fullnav 5 then fullnav.
    if (c.before) bench.run(c.handler, c.before);
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
    if (c.check) c.check(bench.settings);
    expect_wired(c.line, c.handler);
  }
}

// With a name alone, latitude, longitude and height go out as twelve bytes 99 and the remaining
// fields as eight bytes FF, 35 bytes in all like the full form.
const std::string kWpQuery =
    join({"00", kHomeBlock, "99 99 99 99 99 99 99 99 99 99 99 99", "FF FF FF FF FF FF FF FF"});
// Height, range and bearing are sent in hundredths: 100.5 gives 10050 (27 42), 1000 gives 100000
// (00 01 86 A0) and 90 gives 9000 (23 28).
const std::string kWpFull = join({"00", kHomeBlock, "07 30 35 C0", "E6 E4 FF 80", "00 00 27 42",
                                  "01", "2F", "00 01 86 A0", "23 28"});
// Real seconds, negative height, datum and bearing by their low bits, a range
// truncated toward zero, height type by letter.
const std::string kWpOddValues =
    join({"00", "00 00 61 00 00 00 00 00 00 00 00 00 00 00", "02 B3 2B 74", "00 00 00 00",
          "FF FF FF CE", "00", "2C", "00 00 00 01", "00 01"});

// The rows also pin the choices made from option words: in inswpinrt a gives 01, before gives 00
// and x gives FF. Rates keep their low 8 bits, so nav 258 sends and stores 2.
TEST(NavigationCommands, BuildTheirFrames) {
  const std::vector<NavigationCase> cases = {
      {"wp home", handle_wp, "Wa", kWpQuery,
       [](const CommandSettings& s) {
         // The name-only form also writes its FF filling into the stored height type and range,
         // not just into the frame.
         EXPECT_EQ(s.navigation.waypoint_height_type, 0xFF);
         EXPECT_EQ(s.navigation.waypoint_range, 0xFFFFFFFFu);
       }},
      {"wp home 33 30 0 -117 0 0 100.5 m 47 1000 90", handle_wp, "Wa", kWpFull,
       [](const CommandSettings& s) {
         // Angles are stored in thousandths of an arc second: (33 * 3600 + 30 * 60) * 1000 =
         // 120600000, and -117 degrees gives -421200000.
         EXPECT_EQ(s.navigation.waypoint_latitude, 120600000);
         EXPECT_EQ(s.navigation.waypoint_longitude, -421200000);
         EXPECT_EQ(s.navigation.waypoint_height, 10050);
       }},
      {"wp home 33 30 0 -117 0 0 100.5 1 47 1000 90 surplus", handle_wp, "Wa", kWpFull},
      {"wp a 12 34 56.5 0 0 0 -0.5 g 300 0.019 655.37", handle_wp, "Wa", kWpOddValues},
      {"wp home 0 0 0 0 0 0 0 x 0 0 0", handle_wp, "Wa",
       "00 00 00 68 6F 6D 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 00 "
       "00 00 00 00 00 00",
       [](const CommandSettings& s) { EXPECT_EQ(s.navigation.waypoint_height_type, 0xFF); }},
      // Values beyond any field (an infinite real) are held at the field's limits; the
      // bearing, which keeps its low 16 bits, travels as 0 rather than as undefined bits.
      {"wp home 0 0 0 0 0 0 1e999 0 0 1e999 -1e999", handle_wp, "Wa",
       join({"00", kHomeBlock, "00 00 00 00 00 00 00 00 7F FF FF FF 00 00 FF FF FF FF 00 00"})},
      {"outallwp", handle_outallwp, "Wb", ""},
      {"outallwp ignored words", handle_outallwp, "Wb", ""},
      {"leg", handle_leg, "Wc", join({kPlaceholder, kPlaceholder})},
      {"leg home", handle_leg, "Wc", join({kPlaceholder, kHomeBlock})},
      {"leg home a", handle_leg, "Wc",
       join({kHomeBlock, "00 00 61 00 00 00 00 00 00 00 00 00 00 00"})},
      // A 14-character name travels as its first 12 characters.
      {"delwp abcdefghijklmn", handle_delwp, "Wd", "00 00 61 62 63 64 65 66 67 68 69 6A 6B 6C"},
      {"delallwp", handle_delallwp, "We", ""},
      {"addwptort home rt", handle_addwptort, "Wf",
       join({kHomeBlock, "00 00 72 74 00 00 00 00 00 00 00 00 00 00"})},
      {"inswpinrt home a x rt", handle_inswpinrt, "Wg",
       join({kHomeBlock, "01", "00 00 78 00 00 00 00 00 00 00 00 00 00 00",
             "00 00 72 74 00 00 00 00 00 00 00 00 00 00"})},
      {"inswpinrt home before x rt", handle_inswpinrt, "Wg",
       join({kHomeBlock, "00", "00 00 78 00 00 00 00 00 00 00 00 00 00 00",
             "00 00 72 74 00 00 00 00 00 00 00 00 00 00"})},
      {"inswpinrt a x b r", handle_inswpinrt, "Wg",
       join({"00 00 61 00 00 00 00 00 00 00 00 00 00 00", "FF",
             "00 00 62 00 00 00 00 00 00 00 00 00 00 00",
             "00 00 72 00 00 00 00 00 00 00 00 00 00 00"})},
      {"delwpfmrt home rt", handle_delwpfmrt, "Wh",
       join({kHomeBlock, "00 00 72 74 00 00 00 00 00 00 00 00 00 00"})},
      {"outrt home", handle_outrt, "Wi", kHomeBlock},
      {"outallrt", handle_outallrt, "Wj", ""},
      {"delrt home", handle_delrt, "Wk", kHomeBlock},
      {"delallrt", handle_delallrt, "Wl", ""},
      {"libstat", handle_libstat, "Wx", ""},
      {"fullnav 2", handle_fullnav, "Wy", "02"},
      {"fullnav", handle_fullnav, "Wy", "00",
       [](const CommandSettings& s) { EXPECT_EQ(s.navigation.full_navigation_rate, 5); },
       "fullnav 5"},
      {"nav", handle_nav, "Wz", "00"},
      {"nav 258", handle_nav, "Wz", "02",
       [](const CommandSettings& s) { EXPECT_EQ(s.navigation.navigation_rate, 2); }},
  };
  run_cases(cases);
}

// Too few arguments send nothing and leave the stored values alone.
TEST(NavigationCommands, ShortArgumentListsSendNothing) {
  struct Case {
    const char* line;
    CommandHandler handler;
  };
  // The full wp form needs twelve arguments. The third row has eleven, so it sends nothing, and it
  // does not fall back to the query that a name alone gives.
  const Case cases[] = {
      {"wp", handle_wp},
      {"wp home 33 30 0 -117", handle_wp},
      {"wp home 33 30 0 -117 0 0 100.5 m 47 1000", handle_wp},
      {"delwp", handle_delwp},
      {"addwptort home", handle_addwptort},
      {"inswpinrt home a x", handle_inswpinrt},
      {"delwpfmrt home", handle_delwpfmrt},
      {"outrt", handle_outrt},
      {"delrt", handle_delrt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandBench bench;
    // Fills the settings with values other than zero, such as a bearing of 9000, so that a handler
    // which cleared or overwrote them would be noticed.
    bench.run(handle_wp, "wp home 33 30 0 -117 0 0 100.5 m 47 1000 90");
    bench.run(handle_addwptort, "addwptort home rt");
    // Must be a copy: a reference would follow the settings and the comparisons below could not
    // fail.
    const NavigationSettings before = bench.settings.navigation;
    EXPECT_EQ(bench.run(c.handler, c.line), "");
    EXPECT_EQ(bench.length, 0);
    const NavigationSettings& after = bench.settings.navigation;
    EXPECT_EQ(after.waypoint_block.name, before.waypoint_block.name);
    EXPECT_EQ(after.route_block.name, before.route_block.name);
    EXPECT_EQ(after.waypoint_latitude, before.waypoint_latitude);
    EXPECT_EQ(after.waypoint_bearing, before.waypoint_bearing);
  }
}

// The dispatcher runs quit, cid, dos, record, run, pause, com and dsp6 itself; umpx and
// mail are its two-step prompts, whose second step runs the encoder of the table.
TEST(KeywordWiring, DispatcherCommandsHaveNoRowButTheMessagePrompts) {
  const struct {
    int16_t code;
    CommandHandler handler;
  } cases[] = {
      {kw::kQuit, nullptr},     {kw::kCid, nullptr},   {kw::kDos, nullptr},
      {kw::kRecord, nullptr},   {kw::kRun, nullptr},   {kw::kPause, nullptr},
      {kw::kCom, nullptr},      {kw::kDsp6, nullptr},  {kw::kUmpx, handle_umpx},
      {kw::kMail, handle_mail}, {kNoKeyword, nullptr},
  };
  // A null handler means the code has no row, which is also the answer for kNoKeyword, so callers
  // must test the result before calling it.
  for (const auto& c : cases) {
    EXPECT_EQ(keyword_handler(c.code), c.handler) << "code " << c.code;
  }
}

}  // namespace
}  // namespace rx::testing
