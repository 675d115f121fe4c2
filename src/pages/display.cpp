#include "pages/display.h"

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
#include "screen/regions.h"

namespace rx {

namespace {

// Display modes: the right-pane page that each function key asks for.
namespace mode {
inline constexpr int16_t visible_satellites = 0;
inline constexpr int16_t dop_table = 1;
inline constexpr int16_t almanac_status = 2;
inline constexpr int16_t almanac_data = 3;
inline constexpr int16_t ephemeris = 4;
inline constexpr int16_t range_data = 5;
inline constexpr int16_t corrections = 6;
inline constexpr int16_t selection = 8;
inline constexpr int16_t extension = 9;
inline constexpr int16_t beacon_status = 10;
inline constexpr int16_t navigation = 12;
inline constexpr int16_t cc_logic_1 = 13;
inline constexpr int16_t cc_logic_2 = 14;
}  // namespace mode

struct BannerText {
  const char* title;
  const char* part_number;
  const char* version;
  const char* revision;
  const char* release_date;
};

constexpr BannerText kFullBanner = {
    "     rxconsole - Receiver Console\r\n",
    "       Part No.  RXC-0800\r\n",
    "       Version      7\r\n",
    "       Rev          0\r\n",
    "       Release Date 10 Nov 94\r\n\r\n",
};

constexpr BannerText kSixChannelBanner = {
    "     rxconsole6 - Receiver Console\r\n",
    "       Part No.  RXC-0600\r\n",
    "       Version      5\r\n",
    "       Rev          3\r\n",
    "       Release Date 05 Apr 94\r\n\r\n",
};

constexpr const char* kBannerNotice = "   Press F1..F10 or type a command";

// A right-pane page gated by the display mode. The pages of the families still to
// come keep their place here; until then a gated message draws nothing.
bool mode_is(const PageContext& context, int16_t wanted) {
  return context.display.display_mode == wanted;
}

}  // namespace

void show_message(int16_t index, PageContext& context) {
  if (index >= msg::Aa && index <= msg::AJ) {
    // Al and AC share the DOP threshold line, Ao and Ap the datum line.
    show_parameter_response(index, context.model, context.screen);
    return;
  }
  switch (index) {
    case msg::Ba:
      show_position_page(context, 6);
      break;
    case msg::Bb:
      if (mode_is(context, mode::visible_satellites)) show_visible_satellites_page(context);
      break;
    case msg::Bc:
      if (mode_is(context, mode::dop_table)) show_dop_table_page(context, 6);
      break;
    case msg::Bd:
      if (mode_is(context, mode::almanac_status)) show_almanac_status_page(context);
      break;
    case msg::Be:
    case msg::Bh:
    case msg::Bi:
    case msg::Bl:
    case msg::Wb:
    case msg::Wj:
      // Nothing to show.
      break;
    case msg::Bf:
      if (mode_is(context, mode::ephemeris)) show_ephemeris_page(context);
      break;
    case msg::Bg:
      if (mode_is(context, mode::range_data)) show_range_page(context, 6);
      break;
    case msg::Bj:
      show_leap_second_line(context.model.leap_second, context.screen);
      break;
    case msg::Bk:
      if (mode_is(context, mode::extension)) show_extension_page(context, 6);
      break;
    case msg::Bz:
      // Display data: only its log takes it.
      break;
    case msg::Ca:
      show_self_test_page(context, false);
      break;
    case msg::Cb:
      if (mode_is(context, mode::almanac_data)) show_almanac_data_page(context);
      break;
    case msg::Cc:
      show_ephemeris_page(context);  // whatever the mode
      break;
    case msg::Cd:
      if (mode_is(context, mode::selection)) show_alert_planning_page(context, 6);
      break;
    case msg::Ce:
      if (mode_is(context, mode::corrections)) show_corrections_page(context);
      break;
    case msg::Cf:
      show_defaults_line(context);
      break;
    case msg::Cg:
      show_receiver_mode_line(context);
      break;
    case msg::Ch:
      show_almanac_subframe_line(context);
      break;
    case msg::Ck:
      show_dcr_activity(context, context.display.dcr_activity_index);
      break;
    case msg::Cj:
      show_identification_page(context, index);
      break;
    case msg::Db:
      if (mode_is(context, mode::beacon_status)) show_beacon_status_page(context);
      break;
    case msg::Dd:
      show_beacon_command_response(context);
      break;
    case msg::Ea:
      show_position_page(context, 8);
      break;
    case msg::Ec:
      if (mode_is(context, mode::dop_table)) show_dop_table_page(context, 8);
      break;
    case msg::Eg:
      if (mode_is(context, mode::range_data)) show_range_page(context, 8);
      break;
    case msg::Ek:
      if (mode_is(context, mode::extension)) show_extension_page(context, 8);
      break;
    case msg::Fa:
      show_self_test_page_8(context);
      break;
    case msg::Fd:
      if (mode_is(context, mode::selection)) show_alert_planning_page(context, 8);
      break;
    case msg::Ta:
      show_factory_test_line(context);
      break;
    case msg::Tb:
      show_satellite_offset_line(context);
      break;
    case msg::Tc:
      if (mode_is(context, mode::cc_logic_1)) show_cc_logic_page_1(context);
      break;
    case msg::Td:
      if (mode_is(context, mode::cc_logic_2)) show_cc_logic_page_2(context);
      break;
    case msg::Wa:
      show_waypoint_line(context);
      break;
    case msg::Wc:
      show_leg_line(context);
      break;
    case msg::Wd:
      show_deleted_waypoint_line(context);
      break;
    case msg::We:
      show_all_waypoints_deleted_line(context);
      break;
    case msg::Wf:
      show_add_waypoint_line(context);
      break;
    case msg::Wg:
      show_insert_waypoint_line(context);
      break;
    case msg::Wh:
      show_remove_waypoint_line(context);
      break;
    case msg::Wi:
      show_route_line(context);
      break;
    case msg::Wk:
      show_deleted_route_line(context);
      break;
    case msg::Wl:
      show_all_routes_deleted_line(context);
      break;
    case msg::Wx:
      show_library_status_line(context);
      break;
    case msg::Wy:
    case msg::Wz:
      if (mode_is(context, mode::navigation)) show_navigation_page(context);
      break;
    default:
      if (index == msg::RA) {
        show_self_test_page(context, true);
      } else if (index >= msg::Pa && index <= msg::RI) {
        show_link_unit_message(index, context);
      }
      break;
  }
}

void show_banner(PageContext& context) {
  Screen& screen = context.screen;
  draw_region(screen, ScreenRegion::left_pane);
  select_region(screen, ScreenRegion::left_pane);
  context.display.left_page = 0;
  screen.hide_cursor();
  const BannerText& text = context.layout.six_channel_build ? kSixChannelBanner : kFullBanner;
  screen.write(text.title);
  screen.write("\r\n");
  screen.write(text.part_number);
  screen.write(text.version);
  screen.write(text.revision);
  screen.write(text.release_date);
  screen.write(kBannerNotice);
  screen.show_cursor();
}

}  // namespace rx
