#pragma once
// Display dispatch: what the operator sees for each decoded message.
#include <cstdint>
#include <optional>

#include "model/model.h"
#include "screen/regions.h"
#include "screen/response_writer.h"
#include "screen/screen.h"

namespace rx {

// The display modes: which right-pane page the messages may draw, one name each. The
// function keys set them (console/function_keys.h); the help pages take one of their
// own, on which no message's page waits, so that output streams do not draw over them.
namespace mode {
inline constexpr int16_t visible_satellites = 0;
inline constexpr int16_t dop_table = 1;
inline constexpr int16_t almanac_status = 2;
inline constexpr int16_t almanac_data = 3;
inline constexpr int16_t ephemeris = 4;
inline constexpr int16_t range_data = 5;
inline constexpr int16_t corrections = 6;
inline constexpr int16_t self_test = 7;
inline constexpr int16_t selection = 8;
inline constexpr int16_t extension = 9;
inline constexpr int16_t beacon_status = 10;
inline constexpr int16_t beacon_directory = 11;
inline constexpr int16_t navigation = 12;
inline constexpr int16_t cc_logic_1 = 13;
inline constexpr int16_t cc_logic_2 = 14;
inline constexpr int16_t sky_plot = 15;
inline constexpr int16_t track = 16;
inline constexpr int16_t help = 17;
inline constexpr int16_t count = 18;
}  // namespace mode

inline constexpr int16_t kHelpRightPage = -2;  // right_page while a help page is shown

struct DisplayState {
  int16_t display_mode = 0;        // a mode:: value, set by the function keys and help
  int16_t left_page = 0;           // message index of the left page; 0 = banner
  int16_t right_page = 0;          // message index of the right page
  uint8_t dcr_activity_index = 0;  // the turning mark of the Ck answers
  // The RangeData::local_time that the range page last drew, seconds; 0 = none yet.
  double previous_local_time = 0.0;
  // The page of the help book shown, or -1 (none, or one keyword's page).
  int16_t help_page = -1;
};

// What the console shows before any answer comes: a function key's display mode and
// right page, the help book and its page, the source table. The pages keep the rest of
// DisplayState as they draw; this is the one way the console changes it.
struct DisplayRequest {
  std::optional<int16_t> mode;        // a mode:: value
  std::optional<int16_t> right_page;  // a message index, or kHelpRightPage
  std::optional<int16_t> help_page;   // a page of the help book, or -1
};
void apply_display_request(DisplayState& display, const DisplayRequest& request);

// The start-up banner of a program, line by line with its line ends.
struct BannerText {
  const char* title;
  const char* part_number;
  const char* version;
  const char* revision;
  const char* release_date;
};

// The columns of the alert planning page's selection rows: the headings, and whether the
// DOP and SVID columns are one wider (the layout of the alert planning log).
struct SelectionColumns {
  const char* svid_heading;
  const char* channel_heading;
  bool wide_columns;
};

// How one program draws its pages: every field one layout, in which the older
// six-channel program differs from the full one.
struct PageLayout {
  BannerText banner;
  // The selection rows for six channels (eight channels have one layout).
  SelectionColumns six_channel_selection;
  // The extension page's heading rows of the six URE values, up to the first value.
  const char* six_channel_ure_heading;
  // The position page's satellite counts: "TRACK/VIS" on one line, or two lines.
  bool two_line_satellite_counts = false;
  // The selection line's count: the receiver's N, or the fixed 4 and 6.
  bool fixed_selection_counts = false;
  // The range rows: the older columns (two range modes only, no "f" mark, a wider
  // pseudorange).
  bool older_range_columns = false;
  // The corrections page's channel columns: the receiver's count (0), or always this many.
  uint8_t corrections_channels = 0;
};

struct PageContext {
  const Model& model;
  DisplayState& display;
  Screen& screen;
  // The response area is written through this, never through `screen`.
  ResponseWriter& response;
  TitleActivity& titles;
  const PageLayout& layout;
  uint8_t channel_count = 6;
  bool show_selection_sub_page = true;
  // A later message of the same kind draws this page again before the screen is shown:
  // a page whose drawing replaces all of the previous one may leave this one out.
  bool drawn_over_later = false;
  // What the page did: it wrote the response line (begin_response_line).
  bool response_written = false;
};

// Draws the page or response line of message `index` as the display mode allows. When
// it wrote the response line, returns how far its text reaches in each of the area's
// rows, so that a line added to the answer finds its room.
std::optional<ResponseExtent> show_message(int16_t index, PageContext& context);
// Clears the response line for a page's answer, and notes that the page wrote it; the
// answer goes on through the writer returned, behind "Response: ".
ResponseWriter& begin_response_line(PageContext& context);
// The same for a link-unit message (Pa .. RI) only. The self-test answer RA is drawn
// by show_message alone, as the self-test page.
void show_link_unit_message(int16_t index, PageContext& context);

// The page column of link/messages.def: one function per name, drawing the page or
// response line of a decoded message. The link unit's are in link_unit_pages.cpp, the
// others in display.cpp.
namespace page {
#define RX_MESSAGE(id, total_length, editions, decoder, page_name, ...) \
  void page_name(int16_t index, PageContext& context);
#include "link/messages.def"
#undef RX_MESSAGE
}  // namespace page
// The start-up banner in the left pane; sets left_page to 0.
void show_banner(PageContext& context);
// "reference point = ..." behind "Response: " of a response line begun.
void show_reference_point_line(const ReferencePoint& reference, ResponseWriter& response);

}  // namespace rx
