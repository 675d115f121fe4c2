/*
 * Takes a message index to the function that draws it. The table kPages and the declarations of
 * the page functions both come from link/messages.def, so one list fixes names and order. Some
 * page functions compare the display mode before they draw, others draw in every mode. Those that
 * answer in the response line go through begin_response_line, which sets response_written;
 * show_message clears that flag beforehand and reads it afterwards to decide whether there is an
 * extent to return.
 */
#include "pages/display.h"

#include <array>

#include "link/message_table.h"
#include "pages/alert_pages.h"
#include "pages/almanac_pages.h"
#include "pages/beacon_pages.h"
#include "pages/channel_logic_pages.h"
#include "pages/link_unit_pages.h"
#include "pages/measurement_pages.h"
#include "pages/navigation_pages.h"
#include "pages/position_page.h"
#include "pages/receiver_state_pages.h"
#include "pages/response_lines.h"
#include "pages/satellite_pages.h"
#include "pages/sky_plot_page.h"
#include "pages/track_page.h"
#include "screen/regions.h"

namespace rx {

namespace {

// Written last and without a line end, so the cursor stays behind it.
constexpr const char* kBannerNotice = "   Press F1..F10 or type a command";

// A right-pane page gated by the display mode. The pages of the families still to
// come keep their place here; until then a gated message draws nothing.
bool mode_is(const PageContext& context, int16_t wanted) {
  return context.display.display_mode == wanted;
}

}  // namespace

// An empty field leaves the state as it is. The fields are optional because 0 and -1 are real
// values here: mode 0 is the visible satellites page and help page -1 means none. Nothing is
// drawn.
void apply_display_request(DisplayState& display, const DisplayRequest& request) {
  if (request.mode) display.display_mode = *request.mode;
  if (request.right_page) display.right_page = *request.right_page;
  if (request.help_page) display.help_page = *request.help_page;
}

namespace page {

// The entry for messages without a display. The table is called without a null test, so such a
// message needs a function too; response_written stays false.
void none(int16_t, PageContext&) {}

// Not tied to a mode: each position message redraws the position first and then passes on to the
// track page.
void position_6(int16_t, PageContext& c) {
  show_position_page(c, 6);
  update_track_page(c);
}
void position_8(int16_t, PageContext& c) {
  show_position_page(c, 8);
  update_track_page(c);
}
// One message feeds two pages. The two modes differ, so at most one of the tests holds; in other
// modes nothing is drawn.
void visible_satellites(int16_t, PageContext& c) {
  if (mode_is(c, mode::visible_satellites)) show_visible_satellites_page(c);
  if (mode_is(c, mode::sky_plot)) show_sky_plot_page(c, SkySource::visibility);
}
void dop_table_6(int16_t, PageContext& c) {
  if (mode_is(c, mode::dop_table)) show_dop_table_page(c, 6);
}
void dop_table_8(int16_t, PageContext& c) {
  if (mode_is(c, mode::dop_table)) show_dop_table_page(c, 8);
}
void almanac_status(int16_t, PageContext& c) {
  if (mode_is(c, mode::almanac_status)) show_almanac_status_page(c);
}
void almanac_data(int16_t, PageContext& c) {
  if (mode_is(c, mode::almanac_data)) show_almanac_data_page(c);
}
void ephemeris_in_mode(int16_t, PageContext& c) {
  if (mode_is(c, mode::ephemeris)) show_ephemeris_page(c);
}
void ephemeris(int16_t, PageContext& c) {
  show_ephemeris_page(c);  // whatever the mode
}
void range_6(int16_t, PageContext& c) {
  if (mode_is(c, mode::range_data)) show_range_page(c, 6);
}
void range_8(int16_t, PageContext& c) {
  if (mode_is(c, mode::range_data)) show_range_page(c, 8);
}
// The call in the argument clears the response line before the text function runs.
void leap_second_line(int16_t, PageContext& c) {
  show_leap_second_line(c.model.leap_second, begin_response_line(c));
}
void extension_6(int16_t, PageContext& c) {
  if (mode_is(c, mode::extension)) show_extension_page(c, 6);
}
void extension_8(int16_t, PageContext& c) {
  if (mode_is(c, mode::extension)) show_extension_page(c, 8);
}
// The second argument tells whether the self-test has a board byte; link_unit_self_test passes
// true.
void self_test(int16_t, PageContext& c) {
  show_self_test_page(c, false);
}
void self_test_8(int16_t, PageContext& c) {
  show_self_test_page_8(c);
}
// The sky plot can also be drawn from the visibility message, so the source is passed along to
// tell the two apart.
void alert_planning_6(int16_t, PageContext& c) {
  if (mode_is(c, mode::selection)) show_alert_planning_page(c, 6);
  if (mode_is(c, mode::sky_plot)) show_sky_plot_page(c, SkySource::selection);
}
void alert_planning_8(int16_t, PageContext& c) {
  if (mode_is(c, mode::selection)) show_alert_planning_page(c, 8);
  if (mode_is(c, mode::sky_plot)) show_sky_plot_page(c, SkySource::selection);
}
void corrections(int16_t, PageContext& c) {
  if (mode_is(c, mode::corrections)) show_corrections_page(c);
}
void defaults_line(int16_t, PageContext& c) {
  show_defaults_line(c);
}
void receiver_mode_line(int16_t, PageContext& c) {
  show_receiver_mode_line(c);
}
void almanac_subframe_line(int16_t, PageContext& c) {
  show_almanac_subframe_line(c);
}
void dcr_activity(int16_t, PageContext& c) {
  show_dcr_activity(c, c.display.dcr_activity_index);
}
// The one function here that uses its index: what is shown depends on which message came.
void identification(int16_t index, PageContext& c) {
  show_identification_page(c, index);
}
void beacon_status(int16_t, PageContext& c) {
  if (mode_is(c, mode::beacon_status)) show_beacon_status_page(c);
}
void beacon_response(int16_t, PageContext& c) {
  show_beacon_command_response(c);
}
void factory_test_line(int16_t, PageContext& c) {
  show_factory_test_line(c);
}
void satellite_offset_line(int16_t, PageContext& c) {
  show_satellite_offset_line(c);
}
void cc_logic_1(int16_t, PageContext& c) {
  if (mode_is(c, mode::cc_logic_1)) show_cc_logic_page_1(c);
}
void cc_logic_2(int16_t, PageContext& c) {
  if (mode_is(c, mode::cc_logic_2)) show_cc_logic_page_2(c);
}
void waypoint_line(int16_t, PageContext& c) {
  show_waypoint_line(c);
}
void leg_line(int16_t, PageContext& c) {
  show_leg_line(c);
}
void deleted_waypoint_line(int16_t, PageContext& c) {
  show_deleted_waypoint_line(c);
}
void all_waypoints_deleted_line(int16_t, PageContext& c) {
  show_all_waypoints_deleted_line(c);
}
void add_waypoint_line(int16_t, PageContext& c) {
  show_add_waypoint_line(c);
}
void insert_waypoint_line(int16_t, PageContext& c) {
  show_insert_waypoint_line(c);
}
void remove_waypoint_line(int16_t, PageContext& c) {
  show_remove_waypoint_line(c);
}
void route_line(int16_t, PageContext& c) {
  show_route_line(c);
}
void deleted_route_line(int16_t, PageContext& c) {
  show_deleted_route_line(c);
}
void all_routes_deleted_line(int16_t, PageContext& c) {
  show_all_routes_deleted_line(c);
}
void library_status_line(int16_t, PageContext& c) {
  show_library_status_line(c);
}
void navigation(int16_t, PageContext& c) {
  if (mode_is(c, mode::navigation)) show_navigation_page(c);
}

// The link unit's self-test has a board byte.
void link_unit_self_test(int16_t, PageContext& c) {
  show_self_test_page(c, true);
}

}  // namespace page

namespace {

using PageFunction = void (*)(int16_t index, PageContext& context);

// Entries stand in the order of messages.def, and show_message uses the message index as the
// subscript, so the two orders must agree. More entries than kMessageCount do not compile; fewer
// would leave null pointers at the end.
constexpr std::array<PageFunction, kMessageCount> kPages = {
#define RX_MESSAGE(id, total_length, editions, decoder, page_name, ...) &page::page_name,
#include "link/messages.def"
#undef RX_MESSAGE
};

}  // namespace

std::optional<ResponseExtent> show_message(int16_t index, PageContext& context) {
  // Cleared before the range test, so that a flag from an earlier message cannot be taken for this
  // one's.
  context.response_written = false;
  // Must come before the cast below, which would turn a negative index into a huge subscript.
  if (index < 0 || index >= kMessageCount) return std::nullopt;
  kPages[static_cast<size_t>(index)](index, context);
  // Without this test the extent of an older answer would be returned for a page that wrote none.
  if (!context.response_written) return std::nullopt;
  return context.response.extent();
}

ResponseWriter& begin_response_line(PageContext& context) {
  context.response.begin();
  // Set before any text is written, so an answer that stays empty still counts.
  context.response_written = true;
  return context.response;
}

void show_link_unit_message(int16_t index, PageContext& context) {
  // The range test relies on the link-unit messages standing together in the table, from Pa to RI.
  // RA lies inside that range and has to be excluded by name.
  if (index < msg::Pa || index > msg::RI || index == msg::RA) return;
  kPages[static_cast<size_t>(index)](index, context);
}

// Draws and selects the pane before writing, so that the text lands inside it. The cursor stays
// hidden until the last text is out.
void show_banner(PageContext& context) {
  Screen& screen = context.screen;
  draw_region(screen, ScreenRegion::left_pane);
  select_region(screen, ScreenRegion::left_pane);
  // 0 stands for the banner, so the state no longer names a message page that has been drawn over.
  context.display.left_page = 0;
  screen.hide_cursor();
  const BannerText& text = context.layout.banner;
  screen.write(text.title);
  // Comes on top of whatever line end the title has. The texts after it are joined with nothing
  // between them and must bring their own.
  screen.write("\r\n");
  screen.write(text.part_number);
  screen.write(text.version);
  screen.write(text.revision);
  screen.write(text.release_date);
  screen.write(kBannerNotice);
  screen.show_cursor();
}

}  // namespace rx
