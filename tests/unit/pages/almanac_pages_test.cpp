#include "pages/almanac_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

// Columns 41..79 of a screen row: the right pane as the pages write it.
std::string pane_row(const Screen& screen, int row) {
  return screen.row_bytes(row).substr(40, 39);
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

CalendarTime date(uint16_t year, uint8_t month, uint8_t day) {
  CalendarTime d;
  d.year = year;
  d.month = month;
  d.day = day;
  return d;
}

// Tuesday 22 December 2026, GPS week 2450 (146 modulo 256).
const CalendarTime kToday = date(2026, 12, 22);

void set_svids(AlmanacSummary& s, const std::vector<int>& svids) {
  s.in_almanac = {};
  for (int svid : svids) s.in_almanac[static_cast<size_t>(svid)] = 1;
}

std::vector<int> svid_range(int first, int last, int skip_every = 0) {
  std::vector<int> svids;
  for (int svid = first; svid <= last; ++svid) {
    if (skip_every != 0 && svid % skip_every == 0) continue;
    svids.push_back(svid);
  }
  return svids;
}

// RAM: last week's almanac with 24 satellites (every fourth SVID missing); EEPROM: the
// almanac of two weeks ago with all 32.
void both_almanacs(AlmanacStatus& status) {
  status.ram.valid = 1;
  status.ram.wna = 145;
  status.ram.toa = 147;  // 602,112 s: Saturday 23:15:12
  status.ram.sat_count = 24;
  set_svids(status.ram, svid_range(1, 32, 4));
  status.eeprom.valid = 1;
  status.eeprom.wna = 144;
  status.eeprom.toa = 0;
  status.eeprom.sat_count = 32;
  set_svids(status.eeprom, svid_range(1, 32));
}

TEST(AlmanacStatusPage, BothAlmanacsValid) {
  PageFixture f;
  both_almanacs(f.model.almanac_status);
  show_almanac_status_page(f.context, kToday);
  EXPECT_EQ(f.display.right_page, msg::Bd);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("almanac_status_both_valid", f.screen.text());
}

// Drawn over the page above: the RAM block says "No almanac" over blank rows, the
// EEPROM block still starts at row 10 and, with no satellites, blanks its SVID rows.
TEST(AlmanacStatusPage, NoRamAlmanacOverAFullPage) {
  PageFixture f;
  both_almanacs(f.model.almanac_status);
  show_almanac_status_page(f.context, kToday);
  f.model.almanac_status.ram.valid = 0;
  f.model.almanac_status.eeprom.sat_count = 0;
  show_almanac_status_page(f.context, kToday);
  expect_golden("almanac_status_no_ram", f.screen.text());
}

// Eleven SVIDs fill the first row exactly; a satellite count of 0 shows no list even
// with flags set; the EEPROM block starts at row 10 whatever the RAM list took.
TEST(AlmanacStatusPage, SvidRowsOfTheRamBlock) {
  struct Case {
    uint8_t sat_count;
    std::vector<int> svids;
    std::vector<std::string> rows;  // rows 6..8
  };
  const std::vector<Case> cases = {
      {11, svid_range(1, 11), {"    1  2  3  4  5  6  7  8  9 10 11", "", ""}},
      {12, svid_range(21, 32), {"   21 22 23 24 25 26 27 28 29 30 31", "   32", ""}},
      {22,
       svid_range(1, 22),
       {"    1  2  3  4  5  6  7  8  9 10 11", "   12 13 14 15 16 17 18 19 20 21 22", ""}},
      {0, svid_range(1, 32), {"", "", ""}},
      {1, {32}, {"   32", "", ""}},
  };
  PageFixture f;
  both_almanacs(f.model.almanac_status);
  show_almanac_status_page(f.context, kToday);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sat_count);
    AlmanacSummary& ram = f.model.almanac_status.ram;
    ram.sat_count = c.sat_count;
    set_svids(ram, c.svids);
    show_almanac_status_page(f.context, kToday);
    for (int row = 6; row <= 8; ++row) {
      EXPECT_EQ(trimmed(pane_row(f.screen, row)), c.rows[static_cast<size_t>(row - 6)]) << row;
    }
    EXPECT_EQ(trimmed(pane_row(f.screen, 9)), "");
    EXPECT_EQ(trimmed(pane_row(f.screen, 10)), "EEPROM ALMANAC STATUS: Valid almanac");
  }
}

// The almanac week (modulo 256) is placed between 253 weeks before and 2 weeks after
// the week of today, across the 1024-week rollover too.
TEST(AlmanacStatusPage, AlmanacWeekIsPlacedNearToday) {
  struct Case {
    const char* what;
    CalendarTime today;
    uint8_t wna;
    uint8_t toa;
    std::string date_row;
  };
  const std::vector<Case> cases = {
      // Week 2305 (1 modulo 256): 255 is two weeks back, not 254 weeks ahead.
      {"255 two weeks back", date(2024, 3, 13), 255, 0, "   Date-Time   2/25/2024  0:00:00"},
      // Week 2049, the second week after the rollover of April 2019.
      {"255 before rollover", date(2019, 4, 16), 255, 0, "   Date-Time   3/31/2019  0:00:00"},
      {"two weeks ahead", date(2024, 3, 13), 3, 0, "   Date-Time   3/24/2024  0:00:00"},
      // Almanacs from before January of last year keep their place before today.
      {"three ahead is 253 back", date(2024, 3, 13), 4, 0, "   Date-Time   5/ 5/2019  0:00:00"},
      {"253 back", kToday, 149, 0, "   Date-Time   2/13/2022  0:00:00"},
      {"one week ahead", kToday, 147, 0, "   Date-Time  12/27/2026  0:00:00"},
      {"46 weeks back", kToday, 100, 0, "   Date-Time   2/ 1/2026  0:00:00"},
      // Week 10 after the rollover of August 1999: week 968 of the epoch before.
      {"previous epoch", date(1999, 11, 2), 200, 144, "   Date-Time   8/ 1/1998 19:50:24"},
      // 255 x 4096 s reach beyond the week: into the next year.
      {"this week", kToday, 146, 255, "   Date-Time   1/ 1/2027  2:08:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    AlmanacSummary& ram = f.model.almanac_status.ram;
    ram.valid = 1;
    ram.wna = c.wna;
    ram.toa = c.toa;
    show_almanac_status_page(f.context, c.today);
    EXPECT_EQ(trimmed(pane_row(f.screen, 3)), c.date_row);
  }
}

// Without a date argument the page takes the receiver's date; a date the receiver has
// not reported (or cannot be a date) gives way to the fallback.
TEST(AlmanacStatusPage, ReferenceDateIsTheReceiversDateWhenItHasOne) {
  struct Case {
    uint16_t year;
    uint8_t month, day;
    bool receiver_date_used;
  };
  const std::vector<Case> cases = {
      {2024, 3, 13, true},  {1980, 1, 6, true},   {2024, 2, 29, true}, {0, 0, 0, false},
      {2024, 13, 1, false}, {2023, 2, 29, false}, {2024, 4, 0, false}, {1979, 12, 31, false},
  };
  const CalendarTime fallback = date(2026, 12, 22);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    PositionStatus position;
    position.year = c.year;
    position.month = c.month;
    position.day = c.day;
    position.hour = 23;
    position.minutes = 59;
    position.seconds = 59.5;
    const CalendarTime got = almanac_reference_date(position, fallback);
    const CalendarTime want = c.receiver_date_used ? date(c.year, c.month, c.day) : fallback;
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, 0);
    EXPECT_EQ(got.minutes, 0);
    EXPECT_EQ(got.seconds, 0.0);
  }

  PageFixture f;
  f.model.almanac_status.ram.valid = 1;
  f.model.almanac_status.ram.wna = 255;
  f.model.position.year = 2024;
  f.model.position.month = 3;
  f.model.position.day = 13;
  show_almanac_status_page(f.context);
  EXPECT_EQ(trimmed(pane_row(f.screen, 3)), "   Date-Time   2/25/2024  0:00:00");
}

TEST(AlmanacDataPage, SubframeWordsInLowerCaseHex) {
  PageFixture f;
  SubframeRecord& r = f.model.subframe;
  r.subframe = 4;
  r.page = 25;
  r.words = {{{0x0A, 0x1B, 0x2C},
              {0xFF, 0x00, 0x01},
              {0x80, 0x7F, 0x0F},
              {0xDE, 0xAD, 0xBE},
              {0x12, 0x34, 0x56},
              {0x00, 0x00, 0x00},
              {0xC8, 0x0A, 0xF0},
              {0x9A, 0xBC, 0xDE}}};
  show_almanac_data_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Cb);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("almanac_data", f.screen.text());
}

TEST(EphemerisPage, TwentyFourWordsOfTheCurrentSvid) {
  PageFixture f;
  EphemerisStore& store = f.model.ephemeris;
  for (size_t k = 0; k < kEphemerisBlockBytes; ++k) {
    store.ephemeris[37][k] = static_cast<uint8_t>(k * 7 + 3);
    store.ephemeris[5][k] = 0xEE;  // another satellite's block, not shown
  }
  store.current_svid = 37;
  show_ephemeris_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Bf);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("ephemeris_svid_37", f.screen.text());

  store.current_svid = 5;
  show_ephemeris_page(f.context);
  EXPECT_EQ(trimmed(pane_row(f.screen, 1)), "SVID  5:");
  EXPECT_EQ(trimmed(pane_row(f.screen, 6)), "eeeeee eeeeee eeeeee eeeeee");
}

// Each page clears the pane when it replaces another page there, not when it redraws
// itself, and rewrites its title (without an activity mark) on row 18.
TEST(AlmanacPages, PaneClearedOnlyOnAPageChangeAndTitleRewritten) {
  struct Case {
    const char* title;
    int title_column;  // screen column
    int16_t page;
    std::function<void(PageContext&)> draw;
  };
  const std::vector<Case> cases = {
      {"* Almanac Status *", 51, msg::Bd,
       [](PageContext& c) { show_almanac_status_page(c, kToday); }},
      {"* Almanac Data *", 52, msg::Cb, [](PageContext& c) { show_almanac_data_page(c); }},
      {"* Ephemeris Data *", 51, msg::Bf, [](PageContext& c) { show_ephemeris_page(c); }},
  };
  PageFixture f;
  both_almanacs(f.model.almanac_status);
  f.display.right_page = msg::Bb;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string title_row = std::string(c.title_column - 41, '\xCD') + c.title;
    f.screen.window(1, 1, 80, 25);
    f.screen.gotoxy(60, 9);
    f.screen.put_char('#');
    c.draw(f.context);
    EXPECT_EQ(f.display.right_page, c.page);
    EXPECT_EQ(f.screen.cell(60, 9).ch, ' ');
    EXPECT_EQ(f.screen.row_bytes(18).substr(40, title_row.size()), title_row);
    EXPECT_EQ(f.screen.row_bytes(18).substr(40 + title_row.size(), 1), "\xCD");

    f.screen.window(1, 1, 80, 25);
    f.screen.gotoxy(60, 9);
    f.screen.put_char('#');
    c.draw(f.context);
    EXPECT_EQ(f.screen.cell(60, 9).ch, '#');
    EXPECT_EQ(f.screen.row_bytes(18).substr(40, title_row.size()), title_row);
    for (int row = 1; row <= 17; ++row) EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
  }
}

}  // namespace
}  // namespace rx
