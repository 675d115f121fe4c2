#include "pages/measurement_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

// Columns 41..79 of a screen row, trailing blanks removed: the right pane as the pages
// write it.
std::string pane_text(const Screen& screen, int row) {
  std::string text = screen.row_bytes(row).substr(40, 39);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool title_row_has(const Screen& screen, const std::string& text) {
  return screen.row_bytes(18).find(text) != std::string::npos;
}

// One channel of a range message: the time of flight gives the pseudorange.
struct Measurement {
  uint8_t svid;
  uint8_t range_mode;
  double flight_seconds;  // local time minus transmit time
  int32_t icp;
};

// Stores a range message as the decoder does: the old ICP becomes the previous one.
void receive_range(Model& model, double local_time, const std::vector<Measurement>& channels) {
  model.range.local_time = local_time;
  for (size_t k = 0; k < channels.size(); ++k) {
    const Measurement& m = channels[k];
    ChannelStatus& ch = model.position.channels[k];
    ch.svid = m.svid;
    model.range.range_mode[k] = m.range_mode;
    ch.transmit_time = local_time - m.flight_seconds;
    ch.icp_previous = ch.icp;
    ch.icp = m.icp;
  }
}

// Six channels in every state the page knows: "p" only, "p" and "f", low mode bits 4,
// an idle channel with a usable mode, a decreasing ICP, a pseudorange beyond the limit.
std::vector<Measurement> six_channels(int32_t step) {
  return {
      {2, 0x85, 0.0700000, 123456789 + step * 150000000},
      {7, 0xC5, 0.0745321, -2000000000 + step * 47000000},
      {14, 0x84, 0.0690001, 5555},
      {0, 0x85, 0.0777777, 6666},
      {19, 0x05, 0.0812345, 0x12348000 - step * 1000},
      {24, 0x46, 1.0, 0x0000FFFF},
  };
}

// The first drawing has no earlier one to form a range rate against: every rate is
// dashes, although the local time lies one second past a multiple of 256 s.
TEST(RangePage, FirstDrawingShowsNoRangeRates) {
  PageFixture f;
  receive_range(f.model, 345601.0, six_channels(0));
  show_range_page(f.context, 6);
  EXPECT_EQ(f.display.right_page, msg::Bg);
  EXPECT_EQ(f.display.previous_local_time, 345601.0);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("range_6ch_first", f.screen.text());
}

// The next message one second later: the ICP changes give the range rates, a
// decreasing ICP counted as an unsigned change.
TEST(RangePage, SecondDrawingOneSecondLaterShowsRangeRates) {
  PageFixture f;
  receive_range(f.model, 345601.0, six_channels(0));
  show_range_page(f.context, 6);
  receive_range(f.model, 345602.0, six_channels(1));
  show_range_page(f.context, 6);
  EXPECT_EQ(f.display.previous_local_time, 345602.0);
  expect_golden("range_6ch_rates", f.screen.text());
}

// The range rate depends on the time since the last drawing, rounded to whole seconds:
// only one or two seconds give a rate (the change divided by the seconds).
TEST(RangePage, RangeRateNeedsOneOrTwoSecondsSinceTheLastDrawing) {
  struct Case {
    double previous;
    double current;
    std::string row;
  };
  const std::string one_second = " 1p 20985472.06    435.548   223.006";
  const std::string two_seconds = " 1p 20985472.06    217.774   223.006";
  const std::string no_rate = " 1p 20985472.06   --------   223.006";
  const std::vector<Case> cases = {
      {345601.0, 345602.0, one_second},  {345601.0, 345602.4, one_second},
      {345601.0, 345601.6, one_second},  {345601.0, 345603.0, two_seconds},
      {345601.0, 345603.4, two_seconds}, {345601.0, 345603.5, no_rate},
      {345601.0, 345604.0, no_rate},     {345601.0, 345601.0, no_rate},
      {345601.0, 345601.4, no_rate},     {345601.0, 345600.0, no_rate},
      {345601.0, 345858.0, no_rate},  // 257 s: not one second modulo 256
      {345601.0, 345346.0, no_rate},  // 255 s back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current - c.previous);
    PageFixture f;
    receive_range(f.model, c.previous, {{2, 0x85, 0.07, 123456789}});
    show_range_page(f.context, 6);
    receive_range(f.model, c.current, {{2, 0x85, 0.07, 123456789 + 150000000}});
    show_range_page(f.context, 6);
    EXPECT_EQ(pane_text(f.screen, 4), c.row);
    EXPECT_EQ(f.display.previous_local_time, c.current);
  }
}

// One row per channel state, each drawn as the second of two drawings one second apart.
TEST(RangePage, ChannelRows) {
  struct Case {
    const char* what;
    Measurement before;
    Measurement after;
    std::string row;
  };
  const std::string dashes = " 1  -----------   --------   -------";
  const std::vector<Case> cases = {
      {"low mode bits 4", {5, 0x84, 0.07, 0}, {5, 0x84, 0.07, 1000}, dashes},
      {"idle channel", {0, 0xC5, 0.07, 0}, {0, 0xC5, 0.07, 1000}, dashes},
      {"mode 0xC5",
       {5, 0xC5, 0.07, 0},
       {5, 0xC5, 0.07, 1000},
       " 1pf20985472.06      0.003     5.493"},
      {"mode 0x05",
       {5, 0x05, 0.07, 0},
       {5, 0x05, 0.07, 1000},
       " 1  20985472.06      0.003     5.493"},
      {"mode 0x0F",
       {5, 0x0F, 0.07, 0},
       {5, 0x0F, 0.07, 1000},
       " 1  20985472.06      0.003     5.493"},
      {"ICP down by 1000",
       {5, 0x45, 0.07, 5000},
       {5, 0x45, 0.07, 4000},
       " 1 f20985472.06  12471.083    21.973"},
      {"ICP across 2^31",
       {5, 0x05, 0.07, INT32_MAX - 99},
       {5, 0x05, 0.07, INT32_MIN + 100},
       " 1  20985472.06      0.001     0.549"},
      {"phase of low word 0x8000",
       {5, 0x05, 0.07, 0x7FFF8000},
       {5, 0x05, 0.07, 0x7FFF8000},
       " 1  20985472.06   --------   180.000"},
      {"pseudorange below the limit",
       {5, 0x05, 0.07, 0},
       {5, 0x05, 0.3302, 0},
       " 1  98991469.64   --------     0.000"},
      {"pseudorange beyond the limit",
       {5, 0x05, 0.07, 0},
       {5, 0x05, 0.3303, 0},
       " 1  -----------   --------     0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    receive_range(f.model, 345601.0, {c.before});
    show_range_page(f.context, 6);
    receive_range(f.model, 345602.0, {c.after});
    show_range_page(f.context, 6);
    EXPECT_EQ(pane_text(f.screen, 4), c.row);
  }
}

TEST(RangePage, EightChannels) {
  PageFixture f;
  std::vector<Measurement> channels = six_channels(0);
  channels.push_back({27, 0x86, 0.0723456, 40000000});
  channels.push_back({31, 0x07, 0.0701234, -40000000});
  receive_range(f.model, 412345.5, channels);
  show_range_page(f.context, 8);
  channels = six_channels(1);
  channels.push_back({27, 0x86, 0.0723460, 40000000 + 250000000});
  channels.push_back({31, 0x07, 0.0701230, -40000000 + 3000});
  receive_range(f.model, 412346.5, channels);
  show_range_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Eg);
  expect_golden("range_8ch", f.screen.text());
}

// The older six-channel program fills a row only for modes 0x08 and 0x88, marks only
// bit 7 and writes the pseudorange one column wider.
TEST(RangePage, SixChannelBuildVariant) {
  PageFixture f(true);
  const auto channels = [](int32_t step) {
    return std::vector<Measurement>{
        {2, 0x08, 0.0700000, 123456789 + step * 150000000},
        {7, 0x88, 0.0745321, -2000000000 + step * 47000000},
        {14, 0x85, 0.0690001, 5555 + step * 1000},
        {19, 0xC8, 0.0812345, 7777 + step * 1000},
        {0, 0x88, 0.0777777, 6666 + step * 1000},
        {24, 0x88, 1.0, 0x0000FFFF + step * 1000},
    };
  };
  receive_range(f.model, 345601.0, channels(0));
  show_range_page(f.context, 6);
  receive_range(f.model, 345602.0, channels(1));
  show_range_page(f.context, 6);
  expect_golden("range_six_channel_build", f.screen.text());
}

// Six entries with two empty ones and the extreme values of the wire fields.
void six_corrections(CorrectionTable& table) {
  table.time_reference = 345612.3;
  table.second_part = 0;
  table.entries = {{
      {.iode = 77, .svid = 2, .prc = 12.34, .prrc = -0.125},
      {.iode = 5, .svid = 0, .prc = 99.0, .prrc = 9.0},
      {.iode = 255, .svid = 14, .prc = -83886.08, .prrc = 0.003},
      {.iode = 0, .svid = 19, .prc = 0.0, .prrc = 0.0},
      {.iode = 0, .svid = 0, .prc = 0.0, .prrc = 0.0},
      {.iode = 12, .svid = 31, .prc = 83886.07, .prrc = -32.768},
  }};
}

TEST(CorrectionsPage, SixEntriesWithEmptyOnes) {
  PageFixture f;
  six_corrections(f.model.corrections);
  show_corrections_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Ce);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("corrections_6ch", f.screen.text());
}

// An 8-channel receiver's second message adds channels 7 and 8 on rows 11 and 12 below
// the first message's rows.
TEST(CorrectionsPage, EightChannelContinuationAddsChannelsSevenAndEight) {
  PageFixture f;
  f.context.channel_count = 8;
  CorrectionTable& table = f.model.corrections;
  six_corrections(table);
  show_corrections_page(f.context);
  table.second_part = 1;
  table.entries = {{
      {.iode = 201, .svid = 9, .prc = -3.21, .prrc = 0.456},
      {.iode = 0, .svid = 0, .prc = 0.0, .prrc = 0.0},
      {.iode = 1, .svid = 3, .prc = 1.0, .prrc = 1.0},  // beyond channel 8: not shown
  }};
  show_corrections_page(f.context);
  expect_golden("corrections_8ch", f.screen.text());
}

// A continuation that a 6-channel receiver cannot have, or that the six-channel
// program receives, leaves the page as the first message drew it.
TEST(CorrectionsPage, ContinuationWithSixChannelsChangesNothing) {
  struct Case {
    bool six_channel_build;
    uint8_t channel_count;
  };
  for (const Case& c : {Case{false, 6}, Case{true, 6}, Case{true, 8}}) {
    SCOPED_TRACE(c.six_channel_build);
    PageFixture f(c.six_channel_build);
    f.context.channel_count = c.channel_count;
    six_corrections(f.model.corrections);
    show_corrections_page(f.context);
    const std::string before = f.screen.text();
    f.model.corrections.second_part = 1;
    f.model.corrections.entries[0] = {.iode = 201, .svid = 9, .prc = -3.21, .prrc = 0.456};
    show_corrections_page(f.context);
    EXPECT_EQ(f.screen.text(), before);
    EXPECT_TRUE(title_row_has(f.screen, "* Pseudorange Corr Data *"));
  }
}

void extended_solution(Model& model) {
  ExtendedSolution& x = model.extended;
  x.gdop = 2.3;
  x.pdop = 1.9;
  x.hdop = 1.1;
  x.vdop = 1.6;
  x.tdop = 1.0;
  x.magvar = -12.3;
  x.v_north = 3.4;
  x.v_east = -0.7;
  x.v_up = -0.1;
  x.aodd = 4.5;
  x.ecef_x = -2700123.45;
  x.ecef_y = -4292456.78;
  x.ecef_z = 3855321.09;
  x.a_inv = {1.2, -0.3, 0.4, 0.5, 2.1, -0.6, 0.7, 3.3, -0.8, 4.4};
  x.clock_bias = -1234.5;
  x.offset = 56.7;
  const uint8_t ures[8] = {3, 63, 12, 0, 7, 63, 5, 63};
  for (size_t k = 0; k < 8; ++k) model.position.channels[k].ure = ures[k];
}

TEST(ExtensionPage, SixChannels) {
  PageFixture f;
  extended_solution(f.model);
  show_extension_page(f.context, 6);
  EXPECT_EQ(f.display.right_page, msg::Bk);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("extension_6ch", f.screen.text());
}

TEST(ExtensionPage, EightChannels) {
  PageFixture f;
  extended_solution(f.model);
  show_extension_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Ek);
  expect_golden("extension_8ch", f.screen.text());
}

// The older six-channel program indents the URE heading and row by six blanks.
TEST(ExtensionPage, SixChannelBuildVariant) {
  PageFixture f(true);
  extended_solution(f.model);
  show_extension_page(f.context, 6);
  expect_golden("extension_six_channel_build", f.screen.text());
}

// The extension title carries an activity mark that advances with every drawing; the
// range and corrections titles end in "*" and stay as they are. A page clears the pane
// only when it replaces another page, and the left pane's frame line is never touched.
TEST(MeasurementPages, TitlesAndPaneBookkeeping) {
  PageFixture f;
  extended_solution(f.model);
  show_extension_page(f.context, 6);
  EXPECT_TRUE(title_row_has(f.screen, "* Extension Data | *"));
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(78, 17);
  f.screen.put_char('#');
  show_extension_page(f.context, 6);
  EXPECT_TRUE(title_row_has(f.screen, "* Extension Data / *"));
  EXPECT_EQ(f.screen.cell(78, 17).ch, '#');
  show_extension_page(f.context, 8);
  EXPECT_TRUE(title_row_has(f.screen, "* Extension Data - *"));
  EXPECT_EQ(f.screen.cell(78, 17).ch, ' ');

  receive_range(f.model, 345601.0, six_channels(0));
  show_range_page(f.context, 6);
  EXPECT_EQ(pane_text(f.screen, 18),
            std::string(7, '\xCD') + "* Satellite Range Data *" + std::string(8, '\xCD'));
  show_range_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Eg);
  EXPECT_EQ(pane_text(f.screen, 18),
            std::string(7, '\xCD') + "* Satellite Range Data *" + std::string(8, '\xCD'));

  show_corrections_page(f.context);
  EXPECT_EQ(pane_text(f.screen, 18),
            std::string(6, '\xCD') + "* Pseudorange Corr Data *" + std::string(8, '\xCD'));
  for (int row = 1; row <= 17; ++row) EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
}

}  // namespace
}  // namespace rx
