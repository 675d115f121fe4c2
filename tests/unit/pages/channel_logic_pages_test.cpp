// Channel control logic pages, the factory test line and the satellite offset line.
#include "pages/channel_logic_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::CellMark;
using testing::expect_golden;
using testing::PageFixture;
using testing::pane_text;
using testing::response_rows;
using testing::right_pane_title;

// A mark left in the right pane by an earlier page, in a cell the pages never write.
constexpr CellMark kMark{78, 17};

// Shared by the golden tests of both logic pages, so a changed value here can alter both golden
// texts. Application 3 is the one code from 0 to 4 that the CcSettingsBlock cases leave out.
ChannelControlLogic sample_settings() {
  return {.application = 3,
          .select_logic = 2,
          .velocity = {-120, 0, 32767},
          .osc_estimate = -1234,
          .osc_recalc = 1,
          .ph1_search = 0};
}

TEST(CcLogicPage1, SixChannelsWithStatesAndModes) {
  PageFixture f;
  f.model.channel_logic = sample_settings();
  // The entries carry no channel number, because page 1 numbers its rows by array position. The
  // ids are deliberately unsorted, so reordering the entries changes the golden text. 32767 and
  // -32768 are the 16-bit limits and exercise the widest offset and doppler columns.
  f.model.channel_logic.logic1 = {{
      {.id = 4, .state = 1, .mode = 0, .offset = 12, .doppler_estimate = -3000},
      {.id = 17, .state = 3, .mode = 4, .offset = -512, .doppler_estimate = 2345},
      {.id = 9, .state = 2, .mode = 5, .offset = 0, .doppler_estimate = 0},
      {.id = 32, .state = 0, .mode = 3, .offset = 32767, .doppler_estimate = -32768},
      {.id = 1, .state = 9, .mode = 1, .offset = 7, .doppler_estimate = 8},   // unknown state
      {.id = 0, .state = 3, .mode = 6, .offset = -1, .doppler_estimate = 1},  // unknown mode
  }};
  show_cc_logic_page_1(f.context);
  EXPECT_EQ(f.display.right_page, msg::Tc);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("cc_logic_1", f.screen.text());
}

TEST(CcLogicPage2, TwoChannelsSideBySide) {
  PageFixture f;
  f.model.channel_logic = sample_settings();
  // Channels count from 0 here but are shown from 1, so 0 and 5 stand for channels 1 and 6. The
  // two entries differ in every field, which makes a swap of the left and right columns show up in
  // the golden text.
  f.model.channel_logic.logic2 = {{
      {.channel = 0,
       .id = 12,
       .state = 3,
       .mode = 1,
       .pattern = 1,
       .step = 5,
       .offset = -40,
       .doppler_estimate = 1500,
       .code_range = 1023456,
       .code_position_estimate = -2000000},
      {.channel = 5,
       .id = 29,
       .state = 1,
       .mode = 3,
       .pattern = 0,
       .step = 255,
       .offset = 32767,
       .doppler_estimate = -32768,
       .code_range = -1,
       .code_position_estimate = 0},
  }};
  show_cc_logic_page_2(f.context);
  EXPECT_EQ(f.display.right_page, msg::Td);
  expect_golden("cc_logic_2", f.screen.text());
}

// Each code of the settings block, and a code outside its table, which leaves its word
// out together with that line's end.
TEST(CcSettingsBlock, CodesAndUnknownCodes) {
  // The codes are listed in the order select logic, application, osc recalc, ph1 search. The six
  // rows follow the screen, where the oscillator estimate comes between application and osc
  // recalc.
  struct Case {
    uint8_t select_logic, application, osc_recalc, ph1_search;
    std::vector<std::string> rows;
  };
  // The velocity and oscillator rows depend on no code, so each case expects the same text for
  // them. They match the fixed values 1, -2, 3 and -7 given to the block below.
  const std::string vel = "   vel      1    -2     3 (m/s)";
  const std::string osc = "   osc estimate =    -7 Hz";
  // In the last case all four codes are unknown, so four line ends are lost and six lines shrink
  // to two. Select logic 3 and application 5 pull the oscillator estimate up into row 1; recalc 2
  // and search 2 pull the velocity up into row 2. The four empty strings check that nothing is
  // left below.
  const std::vector<Case> cases = {
      {0,
       0,
       0,
       0,
       {"   select logic = AUTOMATIC", "   application  = AIR", osc, "   osc recalc   = NO",
        "   ph1 search   = ENABLED", vel}},
      {1,
       1,
       1,
       1,
       {"   select logic = MANUAL", "   application  = HANDHELD", osc, "   osc recalc   = YES",
        "   ph1 search   = DISABLED", vel}},
      {2,
       2,
       0,
       0,
       {"   select logic = HIGHEST ELEV", "   application  = LAND", osc, "   osc recalc   = NO",
        "   ph1 search   = ENABLED", vel}},
      {0,
       4,
       0,
       0,
       {"   select logic = AUTOMATIC", "   application  = STATIC", osc, "   osc recalc   = NO",
        "   ph1 search   = ENABLED", vel}},
      {3,
       5,
       2,
       2,
       {"   select logic =    application  =    osc estimate =    -7 Hz",
        "   osc recalc   =    ph1 search   =    vel      1    -2     3 (m/s)", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.select_logic) + "/" + std::to_string(c.application));
    // A new screen for each case also keeps text of the case before out of the rows that must be
    // blank.
    Screen screen;  // a full-width window, so the joined lines stay on one row
    ChannelControlLogic logic{.application = c.application,
                              .select_logic = c.select_logic,
                              .velocity = {1, -2, 3},
                              .osc_estimate = -7,
                              .osc_recalc = c.osc_recalc,
                              .ph1_search = c.ph1_search};
    show_cc_settings_block(screen, logic);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string text = screen.row_text(static_cast<int>(i + 1));
      // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
      // is erased and compares equal to "".
      text.erase(text.find_last_not_of(' ') + 1);
      EXPECT_EQ(text, c.rows[i]) << "row " << i + 1;
    }
  }
}

// The state and mode words of message #1: each known code in its column, an unknown
// one writes nothing so the row shifts left.
TEST(CcLogicPage1, StateAndModeColumns) {
  struct Case {
    uint8_t state, mode;
    std::string row;
  };
  // A word that is left out takes its padding with it. With state 4 and mode 6 the offset 10
  // therefore moves twelve columns to the left, directly behind the id.
  const std::vector<Case> cases = {
      {0, 0, "   2/ 5 NULL    S1     10       -1"},
      {1, 1, "   2/ 5 SEARCH  S2     10       -1"},
      {2, 2, "   2/ 5 REACQ   S3     10       -1"},
      {3, 3, "   2/ 5 TRACK   R1     10       -1"},
      {3, 4, "   2/ 5 TRACK   R2     10       -1"},
      {3, 5, "   2/ 5 TRACK   R3     10       -1"},
      {4, 6, "   2/ 5    10       -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.mode));
    PageFixture f;
    // Index 1 is the second channel: it appears as "2/" and lands on pane row 12.
    f.model.channel_logic.logic1[1] = {
        .id = 5, .state = c.state, .mode = c.mode, .offset = 10, .doppler_estimate = -1};
    show_cc_logic_page_1(f.context);
    EXPECT_EQ(pane_text(f.screen, 12), c.row);
  }
}

// State letters, modes and pattern switches of message #2; a pattern switch other than
// off or on writes nothing for its channel, and for B also drops the line end.
TEST(CcLogicPage2, StateModeAndPatternRows) {
  struct Case {
    uint8_t state_a, mode_a, pattern_a, state_b, mode_b, pattern_b;
    std::string state_row, pattern_row, next_row;
  };
  // The slash belongs to the state letter. In the third case state 7 drops both and leaves a bare
  // "R1", while mode 9 still leaves "T/" for the other channel. Pattern 2 for A writes nothing, so
  // B's "OFF/  4" slides into A's column.
  const std::vector<Case> cases = {
      {0, 0, 0, 1, 1, 1, " state/mode      N/S1      S/S2", " ptrn/step    OFF/  3    ON/  4",
       " offset             0         0"},
      {2, 2, 1, 3, 5, 0, " state/mode      R/S3      T/R3", " ptrn/step     ON/  3   OFF/  4",
       " offset             0         0"},
      {7, 3, 2, 3, 9, 0, " state/mode      R1      T/", " ptrn/step    OFF/  4",
       " offset             0         0"},
      {0, 4, 0, 0, 0, 5, " state/mode      N/R2      N/S1",
       // the offset line goes on behind it and wraps at the pane's edge
       " ptrn/step    OFF/  3    offset", "    0         0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state_row);
    PageFixture fresh;
    auto& logic2 = fresh.model.channel_logic.logic2;
    // Steps 3 and 4 tell the channels apart once a missing word shifts the row. Fields not set
    // here stay 0, which gives the "1/ 0" and the zero offsets expected below.
    logic2[0] = {.state = c.state_a, .mode = c.mode_a, .pattern = c.pattern_a, .step = 3};
    logic2[1] = {.state = c.state_b, .mode = c.mode_b, .pattern = c.pattern_b, .step = 4};
    show_cc_logic_page_2(fresh.context);
    EXPECT_EQ(pane_text(fresh.screen, 10), " chn/id          1/ 0      1/ 0");
    EXPECT_EQ(pane_text(fresh.screen, 11), c.state_row);
    EXPECT_EQ(pane_text(fresh.screen, 12), c.pattern_row);
    EXPECT_EQ(pane_text(fresh.screen, 13), c.next_row);
  }
}

// Each page clears the pane when it replaces another page (also the other logic page)
// and draws over itself otherwise; its title's activity mark turns on every drawing.
TEST(CcLogicPages, ClearOnlyWhenReplacingAnotherPage) {
  PageFixture f;
  f.display.right_page = msg::Bb;
  kMark.leave(f.screen);
  show_cc_logic_page_1(f.context);
  EXPECT_FALSE(kMark.present(f.screen));
  EXPECT_EQ(right_pane_title(f.screen, 12), "* CC Logic 1 | *");
  // The first drawing erased the mark, so it has to be set again before the redraw can show that
  // it leaves the pane alone.
  kMark.leave(f.screen);
  show_cc_logic_page_1(f.context);
  EXPECT_TRUE(kMark.present(f.screen));
  EXPECT_EQ(right_pane_title(f.screen, 12), "* CC Logic 1 / *");

  // The mark is still on the screen from the check above, so its absence afterwards proves that
  // page 2 cleared the pane.
  show_cc_logic_page_2(f.context);
  EXPECT_FALSE(kMark.present(f.screen));
  EXPECT_EQ(f.display.right_page, msg::Td);
  EXPECT_EQ(right_pane_title(f.screen, 12), "* CC Logic 2 | *");
  kMark.leave(f.screen);
  show_cc_logic_page_2(f.context);
  EXPECT_TRUE(kMark.present(f.screen));
  EXPECT_EQ(right_pane_title(f.screen, 12), "* CC Logic 2 / *");

  // Page 1 goes on with its own activity mark: it showed | and / before, and now shows -, although
  // page 2 was drawn twice in between. A mark shared by both pages, or reset on a page change,
  // would fail here.
  show_cc_logic_page_1(f.context);
  EXPECT_FALSE(kMark.present(f.screen));
  EXPECT_EQ(pane_text(f.screen, 1), " Channel Control Logic Message #1");
  EXPECT_EQ(right_pane_title(f.screen, 12), "* CC Logic 1 - *");
}

TEST(FactoryTestLine, ThreeValuesLinedUp) {
  struct Case {
    FactoryTestResult test;
    std::string rows;
  };
  // 24 is the length of "Response: Factory Test: ", so the second and third labels start under
  // "Frequency Offset". The padding has to change together with that heading.
  const std::string pad(24, ' ');
  const std::vector<Case> cases = {
      {{.frequency_offset = 1234, .warp_word = 56, .step_size = 789},
       "Response: Factory Test: Frequency Offset = 1234\n" + pad + "Warp Word        = 56\n" + pad +
           "Stepsize         = 789\n"},
      {{.frequency_offset = 65535, .warp_word = 255, .step_size = 65535},
       "Response: Factory Test: Frequency Offset = 65535\n" + pad + "Warp Word        = 255\n" +
           pad + "Stepsize         = 65535\n"},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.model.factory_test = c.test;
    show_factory_test_line(f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

TEST(SatelliteOffsetLine, AnswerOrOnlyTheHeading) {
  struct Case {
    SatelliteOffsetResult answer;
    std::string rows;
  };
  // 29 is the length of "Response: satellite/offset = ", which places "svid" and "offset" under
  // "channel".
  const std::string pad(29, ' ');
  // Channel 0 alone selects the heading-only form: the first case still carries an svid and a
  // value, and neither may appear. Other channels are printed as they are, so 3 stays 3, unlike
  // the channel on logic page 2, which is shown one higher.
  const std::vector<Case> cases = {
      {{.offset_channel = 0, .offset_svid = 12, .offset_value = 345},
       "Response: satellite/offset =\n\n\n"},
      {{.offset_channel = 3, .offset_svid = 12, .offset_value = 345},
       "Response: satellite/offset = channel : 3\n" + pad + "svid    : 12\n" + pad +
           "offset  : 345\n"},
      {{.offset_channel = 255, .offset_svid = 255, .offset_value = 65535},
       "Response: satellite/offset = channel : 255\n" + pad + "svid    : 255\n" + pad +
           "offset  : 65535\n"},
  };
  for (const Case& c : cases) {
    PageFixture f;
    // A previous answer must not show through the heading-only line.
    f.model.satellite_offset = {.offset_channel = 8, .offset_svid = 99, .offset_value = 9999};
    // This first drawing fills all three rows, so the heading-only case must blank the old svid 99
    // and offset 9999 to match its two empty rows.
    show_satellite_offset_line(f.context);
    f.model.satellite_offset = c.answer;
    show_satellite_offset_line(f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

}  // namespace
}  // namespace rx
