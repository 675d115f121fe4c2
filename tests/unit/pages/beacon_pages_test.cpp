// Beacon status page, beacon directory page and the beacon command answer line.
#include "pages/beacon_pages.h"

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
constexpr CellMark kMark{78, 16};

BeaconStatus sample_status() {
  return {.good_bit_rate = 95,
          .search_mode = 1,
          .blanking_count = 2,
          .signal_strength = -12,
          .snr = -3,
          .beacon_frequency = 3035,
          .bit_rate = 100,
          .lock_status = 7,
          .last_rtcm_type = 9};
}

TEST(BeaconStatusPage, ShowsTheStatusInKilohertz) {
  PageFixture f;
  f.display.right_page = msg::Db;  // as the status key leaves it
  f.model.beacon_status = sample_status();
  show_beacon_status_page(f.context);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("beacon_status", f.screen.text());
}

// The search mode and lock status words, each padded so a shorter word overwrites a
// longer one left by the previous message.
TEST(BeaconStatusPage, SearchModeAndLockStatusWords) {
  struct Case {
    uint8_t search_mode;
    uint8_t lock_status;
    const char* search_row;
    const char* lock_row;
  };
  const std::vector<Case> cases = {
      {0, 0, "   Search Mode         automatic", "   Lock Status         search"},
      {1, 1, "   Search Mode         fixed", "   Lock Status         acquire"},
      {200, 2, "   Search Mode         fixed", "   Lock Status         lock"},
      {0, 255, "   Search Mode         automatic", "   Lock Status         lock"},
  };
  PageFixture f;
  f.display.right_page = msg::Db;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.search_mode) + "/" + std::to_string(c.lock_status));
    f.model.beacon_status.search_mode = c.search_mode;
    f.model.beacon_status.lock_status = c.lock_status;
    show_beacon_status_page(f.context);  // drawn over the previous case
    EXPECT_EQ(pane_text(f.screen, 3), c.search_row);
    EXPECT_EQ(pane_text(f.screen, 6), c.lock_row);
  }
}

// The widest values that keep each row inside the pane.
TEST(BeaconStatusPage, FieldLimits) {
  PageFixture f;
  f.model.beacon_status = {.good_bit_rate = 255,
                           .blanking_count = 255,
                           .signal_strength = -999,
                           .snr = -128,
                           .beacon_frequency = 65535,
                           .bit_rate = 255,
                           .last_rtcm_type = 255};
  show_beacon_status_page(f.context);
  EXPECT_EQ(pane_text(f.screen, 4), "   Frequency           6553.5 KHz");
  EXPECT_EQ(pane_text(f.screen, 5), "   Bit Rate            255   bps");
  EXPECT_EQ(pane_text(f.screen, 8), "   Signal Strength     -999 db uV/m");
  EXPECT_EQ(pane_text(f.screen, 9), "   SNR                 -128 db");
  EXPECT_EQ(pane_text(f.screen, 10), "   Good Bit Rate       255 %");
  EXPECT_EQ(pane_text(f.screen, 11), "   Data Blanking Count 255");
  EXPECT_EQ(pane_text(f.screen, 13), "   Last RTCM Msg Type  255");
}

// The first status after another page clears the pane and takes it over; the next ones
// draw over it and advance the title's activity mark.
TEST(BeaconStatusPage, ClearsOnlyWhenReplacingAnotherPage) {
  PageFixture f;
  f.display.right_page = msg::Bb;
  kMark.leave(f.screen);
  show_beacon_status_page(f.context);
  EXPECT_FALSE(kMark.present(f.screen));
  EXPECT_EQ(f.display.right_page, msg::Db);
  EXPECT_EQ(right_pane_title(f.screen, 10), "* Beacon Status | *");

  kMark.leave(f.screen);
  show_beacon_status_page(f.context);
  EXPECT_TRUE(kMark.present(f.screen));
  EXPECT_EQ(right_pane_title(f.screen, 10), "* Beacon Status / *");
}

// `count` stations of 283.5 kHz upwards in steps of 0.5 kHz, valued 1, 2, 3 ...
void store_directory(Model& model, uint16_t count, uint16_t stored) {
  model.beacon_directory.entry_count = count;
  for (uint16_t i = 0; i < stored; ++i) {
    model.beacon_directory.directory[i] = {.frequency = static_cast<uint16_t>(2835 + 5 * i),
                                           .value = static_cast<uint8_t>(i + 1)};
  }
}

TEST(BeaconDirectoryPage, FourEntriesShowAFullLineAndOneEntry) {
  PageFixture f;
  f.display.right_page = msg::Dd;  // as the directory key leaves it
  store_directory(f.model, 4, 4);
  show_beacon_directory_page(f.context);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("beacon_directory_4", f.screen.text());
}

TEST(BeaconDirectoryPage, SixtyEntriesShowTheFirstFortyFive) {
  PageFixture f;
  f.display.right_page = msg::Dd;
  store_directory(f.model, 60, 60);
  show_beacon_directory_page(f.context);
  expect_golden("beacon_directory_60", f.screen.text());
}

// The heading always gives the full count; at most 45 stations are listed, and never
// more than the directory holds, whatever the count says.
TEST(BeaconDirectoryPage, HeadingCountAndListedStations) {
  struct Case {
    uint16_t count;
    int last_row;  // last row with stations, 2 = none
    std::string last_row_text;
  };
  const std::vector<Case> cases = {
      {0, 2, ""},
      {3, 3, "  283.5   1   284.0   2   284.5   3"},
      {45, 17, "  304.5  43   305.0  44   305.5  45"},
      {128, 17, "  304.5  43   305.0  44   305.5  45"},
      {65535, 17, "  304.5  43   305.0  44   305.5  45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PageFixture f;
    store_directory(f.model, c.count, kBeaconDirectorySize);
    show_beacon_directory_page(f.context);
    EXPECT_EQ(pane_text(f.screen, 1), "  Beacon Directory Entries = " + std::to_string(c.count));
    EXPECT_EQ(pane_text(f.screen, 2), "");
    if (c.last_row > 2) {
      EXPECT_EQ(pane_text(f.screen, c.last_row), c.last_row_text);
    }
    for (int row = c.last_row + 1; row <= 17; ++row) EXPECT_EQ(pane_text(f.screen, row), "");
    EXPECT_EQ(right_pane_title(f.screen, 10), "* Beacon Directory *");
  }
}

// Unlike the streamed pages the directory clears the pane on every key press, also over
// itself, and leaves right_page as the key set it.
TEST(BeaconDirectoryPage, ClearsThePaneEveryTime) {
  PageFixture f;
  for (int16_t before : {msg::Dd, msg::Db, msg::Bb}) {
    SCOPED_TRACE(before);
    f.display.right_page = before;
    store_directory(f.model, 45, 45);
    show_beacon_directory_page(f.context);
    store_directory(f.model, 1, 1);
    kMark.leave(f.screen);
    show_beacon_directory_page(f.context);
    EXPECT_FALSE(kMark.present(f.screen));
    EXPECT_EQ(pane_text(f.screen, 4), "");
    EXPECT_EQ(f.display.right_page, before);
  }
}

// The answer's parameters in the units of its command, lined up under "Command".
TEST(BeaconCommandResponse, ParametersByCommandLetter) {
  struct Case {
    char letter;
    uint16_t param1;
    uint8_t param2;
    std::string rows;
  };
  const std::string pad(35, ' ');
  const std::string head = "Response: Beacon Command Response: Command   = ";
  std::vector<Case> cases;
  for (char letter : {'B', 'D', 'E', 'F', 'M', 'T'}) {
    cases.push_back(
        {letter, 3035, 100,
         head + letter + "\n" + pad + "param 1   = 303.5 KHz\n" + pad + "param 2   = 100   bps\n"});
  }
  cases.push_back({'G', 80, 15,
                   head + "G\n" + pad + "param 1   =  80 %\n" + pad + "param 2   =  15 minutes\n"});
  cases.push_back(
      {'V', 123, 7, head + "V\n" + pad + "param 1   = 12.3\n" + pad + "param 2   =     7\n"});
  cases.push_back(
      {'V', 5, 0, head + "V\n" + pad + "param 1   = 0.5\n" + pad + "param 2   =     0\n"});
  cases.push_back(
      {'R', 65535, 255, head + "R\n" + pad + "param 1   = 65535\n" + pad + "param 2   =   255\n"});
  cases.push_back(
      {'?', 12, 3, head + "?\n" + pad + "param 1   =    12\n" + pad + "param 2   =     3\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + std::to_string(c.param1));
    PageFixture f;
    f.model.beacon_status.answer_command = c.letter;
    f.model.beacon_status.answer_param1 = c.param1;
    f.model.beacon_status.answer_param2 = c.param2;
    show_beacon_command_response(f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

// A longer answer is fully replaced by a shorter one.
TEST(BeaconCommandResponse, ReplacesThePreviousAnswer) {
  PageFixture f;
  f.model.beacon_status = {.answer_param1 = 3035, .answer_param2 = 200, .answer_command = 'G'};
  show_beacon_command_response(f.context);
  f.model.beacon_status = {.answer_param1 = 1, .answer_param2 = 2, .answer_command = 'V'};
  show_beacon_command_response(f.context);
  const std::string pad(35, ' ');
  EXPECT_EQ(response_rows(f.screen), "Response: Beacon Command Response: Command   = V\n" + pad +
                                         "param 1   = 0.1\n" + pad + "param 2   =     2\n");
}

}  // namespace
}  // namespace rx
