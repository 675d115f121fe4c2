#include "pages/receiver_state_pages.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "link/message_table.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

constexpr int kSelfTestTitle = 7;  // "* Self Test Data *"

constexpr int kSingleResultColumn = 28;
constexpr int kDoubleResultColumn = 26;  // "PASS/FAIL" starts two columns earlier

// One row of a self-test table: one result, or two (MSB/LSB) when `second_bit` is set.
struct SelfTestRow {
  const char* label;
  uint16_t first_bit;
  uint16_t second_bit;
};

constexpr SelfTestRow kLxr6Rows[] = {
    {"RTC Comm & Time ", 0x2000, 0},
    {"DCXO SPI Comm ", 0x1000, 0},
    {"EEPROM ", 0x0800, 0},
    {"RAM MSB/LSB", 0x0400, 0x0200},
    {"ROM MSB/LSB", 0x0100, 0x0080},
    {"1 KHz Presence", 0x0040, 0},
    {"Channel 6 Correlation", 0x0020, 0},
    {"Channel 5 Correlation", 0x0010, 0},
    {"Channel 4 Correlation", 0x0008, 0},
    {"Channel 3 Correlation", 0x0004, 0},
    {"Channel 2 Correlation", 0x0002, 0},
    {"Channel 1 Correlation", 0x0001, 0},
};

constexpr SelfTestRow kLxr8Rows[] = {
    {"RTC Comm & Time ", 0x8000, 0},
    {"DCXO SPI Comm ", 0x4000, 0},
    {"EEPROM ", 0x2000, 0},
    {"RAM MSB/LSB", 0x1000, 0x0800},
    {"ROM MSB/LSB", 0x0400, 0x0200},
    {"1 KHz Presence", 0x0100, 0},
    {"Channel 8 Correlation", 0x0080, 0},
    {"Channel 7 Correlation", 0x0040, 0},
    {"Channel 6 Correlation", 0x0020, 0},
    {"Channel 5 Correlation", 0x0010, 0},
    {"Channel 4 Correlation", 0x0008, 0},
    {"Channel 3 Correlation", 0x0004, 0},
    {"Channel 2 Correlation", 0x0002, 0},
    {"Channel 1 Correlation", 0x0001, 0},
};

// Bits of the link unit's board byte; its four low bits are not shown.
constexpr SelfTestRow kKtrbRows[] = {
    {"RAM MSB/LSB", 0x80, 0x40},
    {"ROM MSB/LSB", 0x20, 0x10},
};

constexpr const char* kLxr6Heading = "     LXR6 TEST            RESULT\r\n";
constexpr const char* kLxr8Heading = "     LXR8 TEST            RESULT\r\n";
constexpr const char* kKtrbHeading = "     KTRB TEST            RESULT\r\n";

const char* verdict(uint16_t bits, uint16_t bit) {
  return (bits & bit) ? "FAIL" : "PASS";
}

// Writes the rows of one table; a set bit is a failed check. The main tables end with
// an empty line.
void write_self_test_rows(Screen& screen, std::span<const SelfTestRow> rows, uint16_t bits,
                          bool blank_line_after) {
  for (const SelfTestRow& row : rows) {
    screen.write(row.label);
    if (row.second_bit != 0) {
      screen.gotoxy(kDoubleResultColumn, screen.wherey());
      screen.write(verdict(bits, row.first_bit));
      screen.write("/");
      screen.write(verdict(bits, row.second_bit));
    } else {
      screen.gotoxy(kSingleResultColumn, screen.wherey());
      screen.write(verdict(bits, row.first_bit));
    }
    screen.write("\r\n");
  }
  if (blank_line_after) screen.write("\r\n");
}

// The self-test pages leave right_page to the self-test key, but a page that replaces
// another one in the pane records itself there: otherwise the page it replaced would
// later be drawn over the table without clearing the pane.
void begin_self_test_page(PageContext& context, int16_t page_index) {
  if (context.display.right_page != page_index) {
    context.display.right_page = page_index;
    draw_region(context.screen, ScreenRegion::right_pane);
  }
  select_region(context.screen, ScreenRegion::right_pane);
  context.screen.hide_cursor();
}

// Blanks the pane's rows from the cursor's row down to the title border: a shorter
// table drawn over a longer one (Ca after the link unit's RA with its board rows) leaves
// none of the longer one's rows behind.
void clear_below_table(Screen& screen) {
  constexpr int kLastPaneRow = 17;  // row 18 holds the title
  constexpr int kPaneWidth = 40;
  for (int row = screen.wherey(); row <= kLastPaneRow; ++row) {
    screen.gotoxy(1, row);
    screen.repeat(' ', kPaneWidth);
  }
}

}  // namespace

void show_self_test_page(PageContext& context, bool board_section) {
  begin_self_test_page(context, msg::Ca);
  Screen& screen = context.screen;
  const SelfTestResult& result = context.model.self_test;
  screen.write(kLxr6Heading);
  write_self_test_rows(screen, kLxr6Rows, result.result_word, true);
  if (board_section) {
    screen.write(kKtrbHeading);
    write_self_test_rows(screen, kKtrbRows, result.board_byte, false);
  }
  clear_below_table(screen);
  end_right_page(context, kSelfTestTitle);
}

void show_self_test_page_8(PageContext& context) {
  begin_self_test_page(context, msg::Fa);
  Screen& screen = context.screen;
  screen.write(kLxr8Heading);
  write_self_test_rows(screen, kLxr8Rows, context.model.self_test.result_word, true);
  clear_below_table(screen);
  end_right_page(context, kSelfTestTitle);
}

void show_identification_page(PageContext& context, int16_t index) {
  Screen& screen = context.screen;
  context.display.left_page = index;
  draw_region(screen, ScreenRegion::left_pane);
  select_region(screen, ScreenRegion::left_pane);
  screen.hide_cursor();
  // The text is the payload: behind "@@" and the identifier, up to the checksum.
  constexpr size_t kFirstTextByte = 4;
  constexpr size_t kBytesAfterText = 3;  // checksum, CR, LF
  const auto& frame = context.model.id_frame.frame_copy;
  const size_t length = std::min(
      static_cast<size_t>(std::max<int16_t>(MessageTable::total_length(index), 0)), frame.size());
  for (size_t i = kFirstTextByte; i + kBytesAfterText < length; ++i) screen.put_char(frame[i]);
  screen.write("\r\n");
  screen.show_cursor();
}

void show_defaults_line(PageContext& context) {
  ResponseWriter& out = begin_response_line(context);
  out.write("Receiver Set to Defaults");
}

void show_receiver_mode_line(PageContext& context) {
  ResponseWriter& out = begin_response_line(context);
  // The answer's own mode: one without a name shows the label alone.
  switch (context.model.receiver_mode.answered_mode) {
    case kModeIdle:
      out.write("Receiver in Idle Mode\r\n");
      break;
    case kModePositionFix:
      out.write("Receiver in Position Fix Mode\r\n");
      break;
    default:
      break;
  }
}

void show_almanac_subframe_line(PageContext& context) {
  ResponseWriter& out = begin_response_line(context);
  const SubframeRecord& subframe = context.model.subframe;
  out.printf("Received Almanac Subframe %d Page %d\r\n", subframe.subframe, subframe.page);
}

void show_dcr_activity(PageContext& context, uint8_t& dcr_activity_index) {
  constexpr int kDcrColumn = 75;
  constexpr int kDcrRow = 3;
  constexpr const char* kMarks[] = {" |", " /", " -", " \\"};
  ResponseWriter& out = context.response;
  out.select();
  out.hide_cursor();
  out.gotoxy(kDcrColumn, kDcrRow);
  out.write("DCR");
  out.show_cursor();
  out.write(kMarks[dcr_activity_index & 3]);
  dcr_activity_index = static_cast<uint8_t>(dcr_activity_index >= 3 ? 0 : dcr_activity_index + 1);
}

}  // namespace rx
