/*
 * Shows what the model holds about the beacon receiver: a status page and a station directory in
 * the right pane, and the last command answer on the response line. The data goes one way, from
 * the model through the small text helpers to the screen or the response writer; nothing here
 * changes the model. Both pages finish through end_right_page with their own title number, while
 * the response line gets its writer from begin_response_line.
 */
#include "pages/beacon_pages.h"

#include <algorithm>
#include <cstddef>

#include "link/message_table.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

constexpr int kBeaconStatusTitle = 10;     // "* Beacon Status", with its activity mark
constexpr int kBeaconDirectoryTitle = 11;  // "* Beacon Directory *"

// Seventeen rows of the pane: the heading, an empty line and fifteen lines of stations.
constexpr size_t kDirectoryEntriesShown = 45;
constexpr size_t kEntriesPerLine = 3;

// Frequencies are held in 0.1 kHz.
double kilohertz(uint16_t tenths_khz) {
  // The divisor is floating point so that the tenth survives: 2835 gives 283.5.
  return tenths_khz / 10.0;
}

// The texts are padded to seven characters, so a shorter one fully covers a longer one written at
// the same place. Any value from 2 up reads as lock.
const char* lock_status_text(uint8_t lock_status) {
  switch (lock_status) {
    case 0:
      return "search \r\n";
    case 1:
      return "acquire\r\n";
    default:
      return "lock   \r\n";
  }
}

// Beacon commands whose first parameter is a frequency and whose second a bit rate.
bool is_frequency_command(char letter) {
  switch (letter) {
    case 'B':
    case 'D':
    case 'E':
    case 'F':
    case 'M':
    case 'T':
      return true;
    default:
      return false;
  }
}

// The two parameter texts of an answer, each behind the blanks that line it up under
// "Command" on the rows below.
void write_beacon_parameters(ResponseWriter& out, const BeaconStatus& beacon) {
  constexpr int kParameterColumn = 35;
  const char letter = beacon.answer_command;
  out.repeat(' ', kParameterColumn);
  if (is_frequency_command(letter)) {
    out.printf("param 1   = %4.1lf KHz\r\n", kilohertz(beacon.answer_param1));
  } else if (letter == 'G') {
    out.printf("param 1   = %3d", beacon.answer_param1);
    out.write(" %\r\n");  // a percent sign, not a conversion
  } else if (letter == 'V') {
    // The first parameter of V is held in tenths, so 12 shows as 1.2; its second parameter takes
    // the plain form below.
    out.printf("param 1   = %3.1lf\r\n", beacon.answer_param1 / 10.0);
  } else {
    out.printf("param 1   = %5d\r\n", beacon.answer_param1);
  }
  out.repeat(' ', kParameterColumn);
  if (is_frequency_command(letter)) {
    out.printf("param 2   = %3d   bps", beacon.answer_param2);
  } else if (letter == 'G') {
    out.printf("param 2   = %3d minutes", beacon.answer_param2);
  } else {
    out.printf("param 2   = %5d", beacon.answer_param2);
  }
}

}  // namespace

void show_beacon_status_page(PageContext& context) {
  begin_right_page(context, msg::Db);
  Screen& screen = context.screen;
  const BeaconStatus& beacon = context.model.beacon_status;
  screen.write("\r\n\r\n");
  screen.write("   Search Mode         ");
  screen.write(beacon.search_mode == 0 ? "automatic\r\n" : "fixed    \r\n");
  screen.printf("   Frequency           %4.1lf KHz     \r\n", kilohertz(beacon.beacon_frequency));
  screen.printf("   Bit Rate            %3d   bps     \r\n", beacon.bit_rate);
  screen.write("   Lock Status         ");
  screen.write(lock_status_text(beacon.lock_status));
  screen.write("\r\n");
  // The number has no fixed width, so the trailing blanks cover what a longer one left behind: 5
  // written over 100 ends two columns earlier.
  screen.printf("   Signal Strength     %d db uV/m    \r\n", beacon.signal_strength);
  screen.printf("   SNR                 %d db    \r\n", beacon.snr);
  screen.printf("   Good Bit Rate       %d %%     \r\n", beacon.good_bit_rate);
  screen.printf("   Data Blanking Count %d     \r\n", beacon.blanking_count);
  screen.write("\r\n");
  screen.printf("   Last RTCM Msg Type  %d     \r\n", beacon.last_rtcm_type);
  end_right_page(context, kBeaconStatusTitle);
}

void show_beacon_directory_page(PageContext& context) {
  Screen& screen = context.screen;
  const BeaconDirectory& directory = context.model.beacon_directory;
  // The pane is drawn anew each time because the loop below does not blank unused rows; after a
  // restart the directory can be shorter than before.
  draw_region(screen, ScreenRegion::right_pane);
  select_region(screen, ScreenRegion::right_pane);
  screen.hide_cursor();
  screen.printf("  Beacon Directory Entries = %d\r\n\r\n", directory.entry_count);
  // The heading gives the full count, but the list stops at 45: with 60 entries it says 60 and
  // shows the first 45. The array size is a further bound on the index.
  const size_t shown = std::min({static_cast<size_t>(directory.entry_count), kDirectoryEntriesShown,
                                 directory.directory.size()});
  for (size_t i = 0; i < shown; ++i) {
    const BeaconDirectoryEntry& entry = directory.directory[i];
    const double frequency = kilohertz(entry.frequency);
    // Three stations share a line, and only the third ends it. With frequencies such as 283.5 the
    // parts take 14, 12 and 9 columns, 35 in all; four entries leave the second line open after
    // one station.
    switch (i % kEntriesPerLine) {
      case 0:
        screen.printf("  %4.1lf %3d   ", frequency, entry.value);
        break;
      case 1:
        screen.printf("%4.1lf %3d   ", frequency, entry.value);
        break;
      default:
        screen.printf("%4.1lf %3d\r\n", frequency, entry.value);
        break;
    }
  }
  end_right_page(context, kBeaconDirectoryTitle);
}

void show_beacon_command_response(PageContext& context) {
  const BeaconStatus& beacon = context.model.beacon_status;
  ResponseWriter& out = begin_response_line(context);
  out.write("Beacon Command Response: ");
  out.printf("Command   = %c\r\n", beacon.answer_command);
  write_beacon_parameters(out, beacon);
}

}  // namespace rx
