/*
 * Draws time, date, position, motion, fix quality and a channel table into fixed cells of the left
 * pane, all from the model's PositionStatus. A drawing may be left out when a later one will
 * replace it, but this is considered only after every field has been found to fit its columns.
 * Otherwise the pane is prepared, the fields are placed by absolute cursor moves, and the table
 * follows the cursor downwards. Texts that vary are padded to equal length, because the pane is
 * not cleared between drawings of the same page.
 */
#include "pages/position_page.h"

#include <cmath>

#include "conversions/angles.h"
#include "conversions/conversions.h"
#include "link/message_table.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

// The time is shown truncated to the millisecond, so that 59.9999 shows 59.999 and never
// 60.000.
SecondsText displayed_seconds(double seconds) {
  // The sign is dropped before the text is made, so the seconds field has no minus.
  return truncated_seconds_text(std::fabs(seconds), 6, 3);
}

// Beyond the limits a fixed text replaces the number. All three forms are 16 characters long, so
// each overwrites the others fully. A NaN fails both comparisons and reaches the numeric form,
// which is why position_page_in_columns rejects it.
void write_offset(Screen& screen, const char* axis, float offset) {
  const double v = offset;
  if (v > 99999.9) {
    screen.printf("OS (%s)  >  100KM\r\n", axis);
  } else if (v < -99999.9) {
    screen.printf("OS (%s)  < -100KM\r\n", axis);
  } else {
    screen.printf("OS (%s) %9.1f\r\n", axis, v);
  }
}

// The first set bit in this order wins, so a status with both the 3D and 2D bits shows 3D. Each
// text fills eight columns and so wipes the previous one.
const char* fix_type_text(uint8_t status) {
  if (status & kStatus3D) return "      3D\r\n";
  if (status & kStatus2D) return "      2D\r\n";
  if (status & kStatusPropagated) return "    PROP\r\n";
  return "      --\r\n";
}

// Only one warning is shown even if several bits are set, the almanac first. The blank text has
// the same 17 characters as the others, so it erases a warning that no longer applies.
const char* solution_warning_text(uint8_t status) {
  if (status & kStatusBadAlmanac) return "BAD ALMANAC      ";
  if (status & kStatusBadGeometry) return "BAD GEOMETRY     ";
  if (status & kStatusInsufficientSats) return "INSUFFICIENT SATS";
  return "                 ";
}

void write_channel_row(Screen& screen, int number, const ChannelStatus& channel) {
  screen.printf(" %2d", number);
  // An svid of 0 marks a channel without a satellite; its dashes end in the same columns as the
  // numbers of a filled row.
  if (channel.svid == 0) {
    screen.write("       --      -    ---      --  \r\n");
    return;
  }
  screen.printf("       %2d", channel.svid);
  // Two status bits are also shown as letters beside the svid: 0x90 gives "xu" here and 90 in the
  // last column.
  screen.put_char((channel.ch_stat & 0x80) ? 'x' : ' ');
  screen.put_char((channel.ch_stat & 0x10) ? 'u' : ' ');
  screen.printf("   %2d", channel.ch_mode);
  screen.printf("    %3d", channel.sig_str);
  screen.printf("      %02X\r\n", channel.ch_stat);
}

// The satellite counts: one line at (23, 2), or, in the older six-channel layout, two
// lines. The second would follow the first line's line break to column 1 of row 3 and
// overwrite the longitude, so it stands at column 1 of row 16, the row below the six
// channel rows, which that layout leaves free.
void write_satellite_counts(Screen& screen, const PositionStatus& p, bool two_lines) {
  screen.gotoxy(23, 2);
  if (two_lines) {
    screen.printf("TRACK SATS     %d\r\n", p.no_tracked);
    screen.gotoxy(1, 16);
    screen.printf("VIS SATS      %2d\r\n", p.no_vis_sat);
  } else {
    screen.printf("TRACK/VIS  %2d/%2d\r\n", p.no_tracked, p.no_vis_sat);
  }
}

// Both bounds are exclusive, and a NaN fails the comparisons, so a field that is not a number
// counts as out of its column.
bool within(double value, double low, double high) {
  return value > low && value < high;
}

// Every field of the page within its column, so that the page writes the same cells
// whatever the values (a drawing that is drawn over later may then be left out).
bool position_page_in_columns(const PositionStatus& p, int rows) {
  if (p.month > 99 || p.day > 99 || p.year > 9999 || p.hour > 99 || p.minutes > 99) return false;
  if (p.no_tracked > 99 || p.no_vis_sat > 99) return false;
  // The absolute value cannot be negative; the low bound of -1 is there so that exactly 0 passes
  // the exclusive comparison.
  if (!within(std::fabs(p.seconds), -1.0, 99.0)) return false;
  if (!within(p.height_msl, -1e7, 1e7) || !within(p.height, -1e7, 1e7)) return false;
  if (!within(p.velocity, -99.0, 999.0) || !within(p.heading, -9999.0, 99999.0)) return false;
  if (!within(p.dop, -99999.0, 999999.0)) return false;
  // Size does not matter for the offsets, since write_offset replaces large values and infinities
  // by a text of the same length.
  for (double offset : {double{p.north}, double{p.east}, double{p.vertical}}) {
    if (std::isnan(offset)) return false;
  }
  if (to_dms(p.latitude).degrees > 99 || to_dms(p.longitude).degrees > 999) return false;
  for (int k = 0; k < rows; ++k) {
    const ChannelStatus& c = p.channels[static_cast<size_t>(k)];
    if (c.svid > 99 || c.ch_mode > 99 || c.sig_str > 999) return false;
  }
  return true;
}

}  // namespace

void show_position_page(PageContext& context, int channel_rows) {
  // Any row count other than 8 is treated as the six-channel page.
  const int16_t page_index = channel_rows == 8 ? msg::Ea : msg::Ba;
  const int rows = channel_rows == 8 ? 8 : 6;
  // The column test must come first: a value wider than its field writes cells that the later
  // drawing might not cover, so such a drawing is always carried out.
  if (position_page_in_columns(context.model.position, rows) &&
      left_page_drawn_over(context, page_index)) {
    return;
  }
  begin_left_page(context, page_index);
  Screen& screen = context.screen;
  const PositionStatus& p = context.model.position;

  screen.gotoxy(1, 1);
  screen.write("TIME");
  screen.gotoxy(9, 1);
  screen.printf("%2d:%02d:%s\r\n", p.hour, p.minutes, displayed_seconds(p.seconds).c_str());
  screen.gotoxy(23, 1);
  screen.write("DATE");
  screen.gotoxy(29, 1);
  screen.printf("%2d/%2d/%4d\r\n", p.month, p.day, p.year);

  const Dms lat = to_dms(p.latitude);
  screen.gotoxy(1, 2);
  screen.write("LAT  ");
  screen.printf("%c  %s\r\n", lat.negative ? 'S' : 'N',
                angle_text(lat, 2, AngleStyle::colons).c_str());
  const Dms lon = to_dms(p.longitude);
  screen.gotoxy(1, 3);
  screen.write("LON  ");
  // One space fewer than in the latitude row makes up for the third degree digit, so the minutes
  // line up.
  screen.printf("%c %s\r\n", lon.negative ? 'W' : 'E',
                angle_text(lon, 3, AngleStyle::colons).c_str());
  write_satellite_counts(screen, p, context.layout.two_line_satellite_counts);

  screen.gotoxy(1, 4);
  screen.write("HGT (msl)");
  screen.gotoxy(10, 4);
  screen.printf("%11.2f", p.height_msl);
  screen.gotoxy(1, 5);
  screen.write("HGT (gps)");
  screen.gotoxy(10, 5);
  screen.printf("%11.2f", p.height);

  screen.gotoxy(23, 4);
  screen.write("FIX TYPE");
  screen.write(fix_type_text(p.rcvr_status));
  screen.gotoxy(23, 5);
  write_offset(screen, "n", p.north);

  screen.gotoxy(1, 6);
  screen.write("SPD (m/s)");
  screen.gotoxy(15, 6);
  screen.printf("%6.2f", p.velocity);
  screen.gotoxy(23, 6);
  write_offset(screen, "e", p.east);

  screen.gotoxy(1, 7);
  screen.write("HDG (true)");
  screen.gotoxy(15, 7);
  screen.printf("%6.1f", p.heading);
  screen.gotoxy(23, 3);
  screen.write(p.dop_type != 0 ? "HDOP" : "PDOP");
  screen.gotoxy(32, 3);
  screen.printf("%7.1f", p.dop);
  screen.gotoxy(23, 7);
  // This has to remain the last positioned write before the table, because the heading and rows
  // below are placed by the cursor alone.
  write_offset(screen, "u", p.vertical);

  // The vertical offset's line break leaves the cursor on row 8; the table starts on 9.
  screen.write("\r\n");
  screen.write(" CHN     SVID   MODE    SS    STATUS\r\n");
  // The heading is on row 9, so six channels end on row 15 and eight on row 17, just above the
  // title on row 18.
  for (int k = 0; k < rows; ++k) {
    write_channel_row(screen, k + 1, p.channels[static_cast<size_t>(k)]);
  }

  // Row 8 was skipped on the way down. The warning's 17 columns and the differential mark's 16 are
  // both written every time, with blanks when the bit is clear.
  screen.gotoxy(1, 8);
  screen.write(solution_warning_text(p.rcvr_status));
  screen.write((p.rcvr_status & kStatusDifferential) ? " DIFFERENTIAL   " : "                ");
  screen.gotoxy(7, 18);
  screen.write("* Position Channel Status *");
  screen.show_cursor();
}

}  // namespace rx
