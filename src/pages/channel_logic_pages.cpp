/*
 * Fills two right-pane pages from model.channel_logic and writes two short answers into the
 * response area. Each page opens with begin_right_page, writes its heading and the shared settings
 * block, adds its own rows in order and closes with end_right_page. The two answers instead take
 * their writer from begin_response_line, which clears the area and marks it as written. Nothing
 * here tests the display mode: the dispatch functions that call the pages do that first.
 */
#include "pages/channel_logic_pages.h"

#include <cstddef>
#include <span>

#include "link/message_table.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

constexpr int kCcLogic1Title = 13;  // "* CC Logic 1", with its activity mark
constexpr int kCcLogic2Title = 14;  // "* CC Logic 2", with its activity mark

// An upper limit only: the loop on page #1 also stops at the end of logic1.
constexpr size_t kLogic1ChannelsShown = 6;

// The text of `code` in `table`, or nothing for a code outside it.
const char* table_text(std::span<const char* const> table, uint8_t code) {
  // The last valid code is size() - 1: with the four state texts, 3 gives "TRACK  " and 4 gives
  // the empty text.
  return code < table.size() ? table[code] : "";
}

// Each text brings its own line end, so the caller adds none. The padding to one length lets a
// short text cover a longer one when the page is redrawn without clearing.
constexpr const char* kSelectLogic[] = {"AUTOMATIC   \r\n", "MANUAL      \r\n", "HIGHEST ELEV\r\n"};
constexpr const char* kApplication[] = {"AIR     \r\n", "HANDHELD\r\n", "LAND    \r\n",
                                        "MARINE  \r\n", "STATIC  \r\n"};
constexpr const char* kOscRecalc[] = {"NO \r\n", "YES\r\n"};
// Code 0 means enabled here, while in kOscRecalc above 0 means "NO".
constexpr const char* kPh1Search[] = {"ENABLED \r\n", "DISABLED\r\n"};

// Page #1 spells the state and mode out in columns; page #2 abbreviates them.
constexpr const char* kStateColumn[] = {"NULL   ", "SEARCH ", "REACQ  ", "TRACK  "};
constexpr const char* kModeColumn[] = {" S1  ", " S2  ", " S3  ", " R1  ", " R2  ", " R3  "};
constexpr const char* kStateLetter[] = {"N/", "S/", "R/", "T/"};
constexpr const char* kModeName[] = {"S1", "S2", "S3", "R1", "R2", "R3"};

// The heading already ends its line, as does the settings block, so each extra line end makes one
// blank row.
void write_page_heading(Screen& screen, const ChannelControlLogic& logic, const char* heading) {
  screen.write(heading);
  screen.write("\r\n");
  show_cc_settings_block(screen, logic);
  screen.write("\r\n");
}

// Four characters for known codes, for instance "T/S1" for state 3 and mode 0.
void write_state_and_mode(Screen& screen, const ChannelLogicDetail& detail) {
  screen.write(table_text(kStateLetter, detail.state));
  screen.write(table_text(kModeName, detail.mode));
}

// "OFF/step" or " ON/step" followed by `tail`; nothing at all for another switch value.
void write_pattern(Screen& screen, const ChannelLogicDetail& detail, const char* tail) {
  if (detail.pattern > 1) return;
  screen.write(detail.pattern == 0 ? "OFF/" : " ON/");
  // Three places for the step keep the entry seven characters wide, "OFF/  5" or " ON/ 12", up to
  // step 999.
  screen.printf("%3d", detail.step);
  screen.write(tail);
}

}  // namespace

// Writes from wherever the cursor stands and sets no position itself, so the caller must have
// selected the pane and written what goes above.
void show_cc_settings_block(Screen& screen, const ChannelControlLogic& logic) {
  screen.write("   select logic = ");
  screen.write(table_text(kSelectLogic, logic.select_logic));
  screen.write("   application  = ");
  screen.write(table_text(kApplication, logic.application));
  screen.printf("   osc estimate = %5d Hz\r\n", logic.osc_estimate);
  screen.write("   osc recalc   = ");
  screen.write(table_text(kOscRecalc, logic.osc_recalc));
  screen.write("   ph1 search   = ");
  screen.write(table_text(kPh1Search, logic.ph1_search));
  screen.printf("   vel  %5d %5d %5d (m/s)\r\n", logic.velocity[0], logic.velocity[1],
                logic.velocity[2]);
}

void show_cc_logic_page_1(PageContext& context) {
  begin_right_page(context, msg::Tc);
  Screen& screen = context.screen;
  const ChannelControlLogic& logic = context.model.channel_logic;
  write_page_heading(screen, logic, " Channel Control Logic Message #1\r\n");
  screen.write(" chn/id state mode offset  doppest\r\n");
  // The channel number is the place in logic1 plus one; the entry itself supplies only the
  // satellite id.
  for (size_t i = 0; i < kLogic1ChannelsShown && i < logic.logic1.size(); ++i) {
    const ChannelLogicEntry& entry = logic.logic1[i];
    screen.printf("  %2d/%2d ", static_cast<int>(i + 1), entry.id);
    screen.write(table_text(kStateColumn, entry.state));
    screen.write(table_text(kModeColumn, entry.mode));
    screen.printf("%5d    %5d\r\n", entry.offset, entry.doppler_estimate);
  }
  end_right_page(context, kCcLogic1Title);
}

void show_cc_logic_page_2(PageContext& context) {
  begin_right_page(context, msg::Td);
  Screen& screen = context.screen;
  const ChannelControlLogic& logic = context.model.channel_logic;
  // Unlike page #1, each of these two records names its own channel, counted from 0, hence the + 1
  // when it is printed.
  const ChannelLogicDetail& a = logic.logic2[0];
  const ChannelLogicDetail& b = logic.logic2[1];
  write_page_heading(screen, logic, " Channel Control Logic Message #2\r\n");
  // The rows are spaced so that the first value ends in column 21 and the second in column 31,
  // whatever the field width. A new row should keep to this.
  screen.printf(" chn/id         %2d/%2d     %2d/%2d\r\n", a.channel + 1, a.id, b.channel + 1,
                b.id);
  screen.write(" state/mode      ");
  write_state_and_mode(screen, a);
  screen.write("      ");
  write_state_and_mode(screen, b);
  screen.write("\r\n");
  screen.write(" ptrn/step    ");
  write_pattern(screen, a, "   ");
  write_pattern(screen, b, "\r\n");
  screen.printf(" offset         %5d     %5d\r\n", a.offset, b.offset);
  screen.printf(" dopp est       %5d     %5d\r\n", a.doppler_estimate, b.doppler_estimate);
  // The casts make the arguments match %ld whatever integer type the fields have.
  screen.printf(" cd range     %7ld   %7ld\r\n", static_cast<long>(a.code_range),
                static_cast<long>(b.code_range));
  screen.printf(" cdposest     %7ld   %7ld\r\n", static_cast<long>(a.code_position_estimate),
                static_cast<long>(b.code_position_estimate));
  end_right_page(context, kCcLogic2Title);
}

void show_factory_test_line(PageContext& context) {
  const FactoryTestResult& test = context.model.factory_test;
  ResponseWriter& out = begin_response_line(context);
  out.write("Factory Test: ");
  out.printf("Frequency Offset = %u\r\n", static_cast<unsigned>(test.frequency_offset));
  // The 24 blanks are "Response: " (10) plus "Factory Test: " (14), which puts the labels under
  // each other. The third row has no line end, as the area ends there.
  out.printf("                        Warp Word        = %u\r\n",
             static_cast<unsigned>(test.warp_word));
  out.printf("                        Stepsize         = %u",
             static_cast<unsigned>(test.step_size));
}

void show_satellite_offset_line(PageContext& context) {
  const SatelliteOffsetResult& answer = context.model.satellite_offset;
  ResponseWriter& out = begin_response_line(context);
  out.write("satellite/offset = ");
  // The response line has already been begun, so even this bare heading counts as a written
  // answer.
  if (answer.offset_channel == 0) return;
  out.printf("channel : %d", answer.offset_channel);
  out.printf("\r\n                             svid    : %d", answer.offset_svid);
  out.printf("\r\n                             offset  : %u",
             static_cast<unsigned>(answer.offset_value));
}

}  // namespace rx
