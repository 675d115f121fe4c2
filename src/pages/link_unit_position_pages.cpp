// The link unit's position pages in the left pane and its event line.
#include <cstdint>

#include "conversions/angles.h"
#include "link/message_table.h"
#include "model/link_unit_records.h"
#include "pages/link_unit_pages.h"
#include "pages/page_frame.h"
#include "screen/regions.h"

namespace rx {

namespace {

// Matched against the raw coordinate_system byte, so a code outside this list falls to the default
// of each switch. Only the two state-plane codes are ever passed on to zone_name.
enum CoordinateSystem : uint8_t {
  kGeodetic = 0,
  kLocalMetres = 1,
  kLocalFeet = 2,
  kUtm = 3,
  kStatePlane27 = 4,
  kEcef = 5,
  kStatePlane83 = 6,
};

constexpr int kTitleRow = 18;

// Dividing by 100.0 rather than 100 keeps the fraction and the sign: -12345 gives -123.45.
double hundredths(int32_t value) {
  return value / 100.0;
}
double tenths(uint16_t value) {
  return value / 10.0;
}

// A request answer (Pa, Pb) always redraws the pane; a stream answer (Rw, Rx, Ry) only
// when it replaces another page there.
void begin_unit_page(PageContext& context, int16_t page_index, bool always_clear) {
  // The page index is stored before begin_left_page runs, so that call finds this page already in
  // the pane; the clearing it would do for a change of page is done here instead.
  if (always_clear) {
    context.display.left_page = page_index;
    draw_region(context.screen, ScreenRegion::left_pane);
  }
  begin_left_page(context, page_index);
}

// Call this after the page's last row: the rows follow the cursor, and this moves it to the fixed
// title row.
void end_unit_page(Screen& screen, int column, const char* title) {
  screen.gotoxy(column, kTitleRow);
  screen.write(title);
  screen.show_cursor();
}

// The three coordinate rows of the short and extended pages; nothing for an unknown
// system.
void write_coordinate_rows(Screen& s, const LinkUnitState& u) {
  // Each known system writes exactly three rows. An unknown one writes none, so the rows that
  // follow on the page move up by three.
  switch (u.coordinate_system) {
    case kGeodetic: {
      const Dms lat = split_mas(u.coord_1);
      s.write("LAT  ");
      // The sign goes into the hemisphere letter, leaving the angle unsigned in its column.
      // Latitude has one blank more than longitude to make up for its narrower degrees (2 against
      // 3).
      s.printf("%c       %s\r\n", lat.negative ? 'S' : 'N',
               angle_text(lat, 2, AngleStyle::colons).c_str());
      const Dms lon = split_mas(u.coord_2);
      s.write("LON  ");
      s.printf("%c      %s\r\n", lon.negative ? 'W' : 'E',
               angle_text(lon, 3, AngleStyle::colons).c_str());
      s.printf("HGT           %11.2f\r\n", hundredths(u.coord_3));
      return;
    }
    case kLocalMetres:
    case kUtm:
    case kStatePlane83:
      s.printf("NORTHING (m)   %10.2f\r\n", hundredths(u.coord_1));
      s.printf("EASTING  (m)   %10.2f\r\n", hundredths(u.coord_2));
      s.printf("HEIGHT   (m)   %10.2f\r\n", hundredths(u.coord_3));
      return;
    // Nothing is converted for the feet systems: the same hundredths are printed and only the
    // label differs from the metre rows.
    case kLocalFeet:
    case kStatePlane27:
      s.printf("NORTHING (ft)  %10.2f\r\n", hundredths(u.coord_1));
      s.printf("EASTING  (ft)  %10.2f\r\n", hundredths(u.coord_2));
      s.printf("HEIGHT   (ft)  %10.2f\r\n", hundredths(u.coord_3));
      return;
    case kEcef:
      s.printf("X (m)          %10.2f\r\n", hundredths(u.coord_1));
      s.printf("Y (m)          %10.2f\r\n", hundredths(u.coord_2));
      s.printf("Z (m)          %10.2f\r\n", hundredths(u.coord_3));
      return;
    default:
      return;
  }
}

// Indexed by bit number of lu_status, bit 0 first, so the order is fixed by the status byte.
// unit_fix_text and unit_warning_text test the same bits by mask and must stay in step with it.
constexpr const char* kStatusBitTexts[8] = {
    "  BAD ALMANAC\r\n",     "  INSUFFICIENT SATS\r\n",
    "  STORING ALMANAC\r\n", "  ACQUIRING SATELLITES / POSITION HOLD\r\n",
    "  ALTITUDE HOLD\r\n",   "  3D FIX\r\n",
    "  POOR GEOMETRY\r\n",   "  POSITION PROPOGATE MODE\r\n",
};

constexpr const char* kAgeClassTexts[4] = {
    "               aod <= 10\r\n",
    "          10 < aod <= 30\r\n",
    "          30 < aod <= 60\r\n",
    "                aod > 60\r\n",
};

// The request page's texts; the stream page drops their first blank.
constexpr const char* kDopClassTexts[16] = {
    "                         0\r\n", "                0.1 .. 1.9\r\n",
    "                2.0 .. 3.9\r\n", "                4.0 .. 5.9\r\n",
    "                6.0 .. 7.9\r\n", "                8.0 .. 9.9\r\n",
    "              10.0 .. 11.9\r\n", "              12.0 .. 13.9\r\n",
    "              14.0 .. 15.9\r\n", "              16.0 .. 17.9\r\n",
    "             18.0 .. 19.9\r\n",  "             20.0 .. 21.9\r\n",
    "             22.0 .. 23.9\r\n",  "             24.0 .. 25.9\r\n",
    "             26.0 .. 27.9\r\n",  "                    >= 28\r\n",
};

// Unpacks one byte: bit 7 the mode, bit 6 the AODL status, bits 5-4 the age class, bits 3-0 the
// DOP class. For example 0x95 gives differential, aodl < maximum, "10 < aod <= 30" and "8.0 ..
// 9.9". The masks match the table sizes of 4 and 16, so no byte value can index past the end.
void write_position_quality(Screen& s, uint8_t quality, bool request) {
  s.write((quality & 0x80) ? "MODE            differential\r\n"
                           : "MODE              autonomous\r\n");
  s.write((quality & 0x40) ? "AODL STATUS  aodl >= maximum\r\n"
                           : "AODL STATUS   aodl < maximum\r\n");
  s.write("AODL");
  s.write(kAgeClassTexts[(quality >> 4) & 0x03]);
  s.write("DOP");
  const char* dop_text = kDopClassTexts[quality & 0x0F];
  // Moving the pointer on by one works only while every DOP text begins with a blank; otherwise
  // the stream page would lose a digit.
  s.write(request ? dop_text : dop_text + 1);
}

// Each channel takes five cells, matching the "|----" columns of the heading. An empty channel
// writes five blanks, which keeps later channels in place and wipes a number left by the previous
// drawing.
void write_svid_row(Screen& s, const LinkUnitState& u) {
  s.write("SVID   ");
  for (const LinkUnitChannel& channel : u.lu_channels) {
    if (channel.svid != 0) {
      s.printf("   %2d", channel.svid);
    } else {
      s.write("     ");
    }
  }
  s.write("\r\n\r\n");
}

// The Rw seconds, truncated to the millisecond on the nanosecond count and written from
// the integers (a fraction of a second or more, which the unit never sends, carries).
struct UnitSeconds {
  unsigned whole;
  unsigned milliseconds;
};
// Second 12 with a fraction of 345,678,901 gives 12.345; with 1,500,000,000 it gives 13.500.
// Truncating keeps 59 s and 999,999,999 ns at 59.999, where rounding would show 60.000. A carry
// stops at the seconds and does not reach the minutes.
UnitSeconds unit_seconds(const LinkUnitState& u) {
  const uint32_t milliseconds = u.lu_fraction / 1'000'000u;
  return {u.lu_second + milliseconds / 1000u, milliseconds % 1000u};
}

// The first match wins, so 0xA0 (bits 7 and 5) shows 3D, not PROP. The texts are equally wide, so
// each overwrites the last, and each ends the row, so it must be written last there.
const char* unit_fix_text(uint8_t status) {
  if (status & 0x20) return "      3D\r\n";
  if (status & 0x10) return "      2D\r\n";
  if (status & 0x80) return "    PROP\r\n";
  return "      --\r\n";
}

// Shows one warning only, the first that matches: 0x42 gives BAD GEOMETRY although the satellite
// bit is set too. All results have the same width, so a shorter text or the blank one erases a
// longer one.
const char* unit_warning_text(uint8_t status) {
  if (status & 0x01) return "BAD ALMANAC      ";
  if (status & 0x40) return "BAD GEOMETRY     ";
  if (status & 0x02) return "INSUFFICIENT SATS";
  return "                 ";
}

// A zero svid marks an empty channel, whose other fields are then ignored. Otherwise bits 7 and 4
// of the status appear as 'x' and 'u', with blanks holding their cells when clear, and the whole
// byte follows in hex: 0x90 shows "xu" and 90.
void write_unit_channel_row(Screen& s, int number, const LinkUnitChannel& channel) {
  s.printf(" %2d", number);
  if (channel.svid == 0) {
    s.write("       --      -    ---      --  \r\n");
    return;
  }
  s.printf("       %2d", channel.svid);
  s.put_char((channel.status & 0x80) ? 'x' : ' ');
  s.put_char((channel.status & 0x10) ? 'u' : ' ');
  s.printf("   %2d", channel.mode);
  s.printf("    %3d", channel.sig_str);
  s.printf("      %02X\r\n", channel.status);
}

}  // namespace

// Rows are written from the cursor downwards, so the extra destination row of a request shifts
// everything below it by one; only the title has a fixed row.
void show_short_position_page(PageContext& context, bool request) {
  begin_unit_page(context, request ? msg::Pa : msg::Rx, request);
  Screen& s = context.screen;
  const LinkUnitState& u = context.model.link_unit;
  const unsigned zone = u.zone;

  if (request) s.printf("DESTINATION ID       %4u\r\n", unsigned{u.destination_id});
  write_coordinate_rows(s, u);
  if (u.coordinate_system == kStatePlane27) {
    s.printf("ZONE(%3u)NAD27 %s\r\n", zone, zone_name(kStatePlane27, u.zone).c_str());
  } else if (u.coordinate_system == kStatePlane83) {
    s.printf(request ? "ZONE(%3u)NA83 %s\r\n" : "ZONE(%3u)NAD83 %s\r\n", zone,
             zone_name(kStatePlane83, u.zone).c_str());
  } else {
    // The trailing blanks cover a zone name left by an earlier drawing, since a stream answer does
    // not clear the pane when the page is already there.
    s.printf("ZONE                  %3u             \r\n", zone);
  }

  s.write(request ? "RECEIVER STATUS:\r\n" : "RECEIVER STATUS:                      \r\n");
  // One row for each set bit, lowest first, so the quality rows below start at a varying height:
  // 0x24 writes STORING ALMANAC, then 3D FIX.
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (u.lu_status & (1u << bit)) s.write(kStatusBitTexts[bit]);
  }
  write_position_quality(s, u.position_quality, request);
  end_unit_page(
      s, 3, request ? "* Short Position Status Request *" : "* Short Position Channel Status *");
}

// Shares its beginning, coordinate rows and ending with the short page, but adds speed, heading
// and satellites, and gives the status and quality bytes in hex instead of decoding them.
void show_extended_position_page(PageContext& context, bool request) {
  begin_unit_page(context, request ? msg::Pb : msg::Ry, request);
  Screen& s = context.screen;
  const LinkUnitState& u = context.model.link_unit;
  const unsigned zone = u.zone;

  if (request) s.printf("DESTINATION ID       %4u\r\n", unsigned{u.destination_id});
  write_coordinate_rows(s, u);
  s.printf("SPD (m/s)          %6.2f\r\n", u.lu_speed / 100.0);
  s.printf("HDG (true)         %6.1f\r\n", tenths(u.lu_heading));
  if (u.coordinate_system == kStatePlane83) {
    s.printf("ZONE(%3u)NAD83 %s\r\n\r\n", zone, zone_name(kStatePlane83, u.zone).c_str());
  } else if (u.coordinate_system == kStatePlane27) {
    s.printf("ZONE(%3u)NAD27 %s\r\n\r\n", zone, zone_name(kStatePlane27, u.zone).c_str());
  } else {
    // Only the stream form needs the trailing blanks over an old zone name; a request has just had
    // the pane redrawn.
    s.printf(request ? "ZONE                  %3u\r\n\r\n"
                     : "ZONE                  %3u             \r\n\r\n",
             zone);
  }

  s.write("CHANNEL    1    2    3    4    5    6\r\n");
  s.write("--------|----|----|----|----|----|----\r\n");
  write_svid_row(s, u);

  // Both forms end in the same column: the stream page takes one blank from the label and adds it
  // to the number's width.
  if (request) {
    s.printf("RECEIVER STATUS        %2X\r\n", unsigned{u.lu_status});
    s.printf("POSITION QUALITY       %2X\r\n", unsigned{u.position_quality});
    s.printf("CONTROL/EVENT          %2X\r\n", unsigned{u.control_event});
  } else {
    s.printf("RECEIVER STATUS       %3X\r\n", unsigned{u.lu_status});
    s.printf("POSITION QUALITY      %3X\r\n", unsigned{u.position_quality});
    s.printf("CONTROL/EVENT         %3X\r\n", unsigned{u.control_event});
  }
  end_unit_page(
      s, 2,
      request ? "* Extended Position Status Request *" : "* Extended Position Channel Status *");
}

// Drawn over itself in place: the left half of a row is written first, then gotoxy(23, row) adds
// the right half, whose line end leads to the next row. Removing a "\r\n" therefore misplaces the
// label after it. The coordinates are treated as latitude and longitude without looking at
// coordinate_system.
void show_unit_position_page(PageContext& context) {
  begin_left_page(context, msg::Rw);
  Screen& s = context.screen;
  const LinkUnitState& u = context.model.link_unit;

  s.gotoxy(1, 1);
  s.write("TIME");
  s.gotoxy(9, 1);
  const UnitSeconds seconds = unit_seconds(u);
  s.printf("%2u:%02u:%02u.%03u\r\n", unsigned{u.lu_hour}, unsigned{u.lu_minute}, seconds.whole,
           seconds.milliseconds);
  s.gotoxy(23, 1);
  s.write("DATE");
  s.gotoxy(29, 1);
  s.printf("%2u/%2u/%4u\r\n", unsigned{u.lu_month}, unsigned{u.lu_day}, unsigned{u.lu_year});

  const Dms lat = split_mas(u.coord_1);
  s.write("LAT  ");
  s.printf("%c  %s\r\n", lat.negative ? 'S' : 'N', angle_text(lat, 2, AngleStyle::colons).c_str());
  const Dms lon = split_mas(u.coord_2);
  s.write("LON  ");
  s.printf("%c %s\r\n", lon.negative ? 'W' : 'E', angle_text(lon, 3, AngleStyle::colons).c_str());

  s.gotoxy(23, 3);
  s.printf("VIS SATS      %2d\r\n", u.lu_visible);
  s.write("HGT (msl)");
  s.gotoxy(10, 4);
  s.printf("%11.2f", hundredths(u.lu_height_msl));
  s.gotoxy(23, 4);
  s.printf("TRACK SATS     %d\r\n", u.lu_tracked);
  s.write("HGT (gps)");
  s.gotoxy(10, 5);
  s.printf("%11.2f", hundredths(u.coord_3));
  s.gotoxy(23, 5);
  s.write("FIX TYPE");
  s.write(unit_fix_text(u.lu_status));

  s.write("SPD (m/s)");
  s.gotoxy(15, 6);
  s.printf("%6.2f", u.lu_speed / 100.0);
  s.gotoxy(23, 6);
  s.printf("STATUS WORD %4X\r\n", unsigned{u.lu_status_word});
  s.write("HDG (true)");
  s.gotoxy(15, 7);
  s.printf("%6.1f\r\n", tenths(u.lu_heading));
  // There is a single DOP value; lu_dop_type only decides which label it gets.
  s.write(u.lu_dop_type != 0 ? "HDOP" : "PDOP");
  s.gotoxy(14, 8);
  s.printf("%7.1f\r\n", tenths(u.lu_dop));
  s.write("\r\n");

  s.write(" CHN     SVID   MODE    SS    STATUS\r\n");
  for (size_t k = 0; k < u.lu_channels.size(); ++k) {
    write_unit_channel_row(s, static_cast<int>(k) + 1, u.lu_channels[k]);
  }
  // With six channels the table fills rows 11 to 16 and this text lands on row 17, just above the
  // title. The almanac bit is independent of the warning, so both can show side by side.
  s.write(unit_warning_text(u.lu_status));
  s.write((u.lu_status & 0x04) ? " STORING ALMANAC" : "                ");
  end_unit_page(s, 7, "* Position Channel Status *");
}

// The event has its own coordinates and zone, but they are interpreted by the unit's current
// coordinate_system.
void show_event_line(PageContext& context) {
  const LinkUnitState& u = context.model.link_unit;
  ResponseWriter& s = begin_response_line(context);
  s.printf(" Time = %2u:%02u:%02u.%03u         ", unsigned{u.event_hour}, unsigned{u.event_minute},
           unsigned{u.event_second}, unsigned{u.event_millisecond});
  s.printf(" Date = %2u/%2u/%2u\r\n", unsigned{u.event_month}, unsigned{u.event_day},
           unsigned{u.event_year});

  const double c1 = hundredths(u.event_coord_1);
  const double c2 = hundredths(u.event_coord_2);
  const double c3 = hundredths(u.event_coord_3);
  const unsigned zone = u.event_zone;
  // Cases that break share the closing zone number after the switch; the state-plane case writes
  // its own zone with the name and returns, so the zone is not printed twice.
  switch (u.coordinate_system) {
    case kGeodetic: {
      const Dms lat = split_mas(u.event_coord_1);
      s.printf("           Lat - %c%s         ", lat.negative ? '-' : ' ',
               angle_text(lat, 2, AngleStyle::spaces).c_str());
      const Dms lon = split_mas(u.event_coord_2);
      s.printf(" Lon - %c%s\r\n", lon.negative ? '-' : ' ',
               angle_text(lon, 3, AngleStyle::spaces).c_str());
      s.printf("           Hgt -  %7.2f              ", c3);
      break;
    }
    case kLocalMetres:
    case kUtm:
      // The sign already counts within the ten characters, so after a negative northing, with one
      // blank less, the easting starts one column further left.
      s.printf(
          c1 >= 0 ? "           Northing (m) - %10.2f   " : "           Northing (m) - %10.2f  ",
          c1);
      s.printf(" Easting (m) - %10.2f\r\n", c2);
      s.printf("           Height (m)   - %10.2f   ", c3);
      break;
    case kLocalFeet:
      s.printf(
          c1 >= 0 ? "           Northing (ft)- %10.2f   " : "           Northing (ft)- %10.2f  ",
          c1);
      s.printf(" Easting (ft)- %10.2f\r\n", c2);
      s.printf("           Height (ft)  - %10.2f   ", c3);
      break;
    case kStatePlane27:
    case kStatePlane83: {
      // The response area has three rows and the time takes the first: northing and
      // easting share the second, height and zone the third, so nothing scrolls away.
      const bool feet = u.coordinate_system == kStatePlane27;
      s.printf(feet ? "NORTHING (ft)  %10.2f   " : "NORTHING (m)   %10.2f   ", c1);
      s.printf(feet ? "EASTING  (ft)  %10.2f\r\n" : "EASTING  (m)   %10.2f\r\n", c2);
      s.printf(feet ? "HEIGHT   (ft)  %10.2f   " : "HEIGHT   (m)   %10.2f   ", c3);
      // No line end follows, as this is the last row of the area. With a height that fits its
      // field the row takes 28 + 38 = 66 columns.
      s.printf(feet ? "ZONE(%3u)NAD27 %s" : "ZONE(%3u)NAD83 %s", zone,
               zone_name(u.coordinate_system, u.event_zone).c_str());
      return;
    }
    // Takes ECEF and also any unknown code, unlike write_coordinate_rows, which writes nothing for
    // an unknown one.
    default:
      s.printf(
          c1 >= 0 ? "           X (m) - %10.2f          " : "           X (m) - %10.2f         ",
          c1);
      s.printf(" Y (m) - %10.2f\r\n", c2);
      s.printf(
          c3 >= 0 ? "           Z (m) - %10.2f          " : "           Z (m) - %10.2f         ",
          c3);
      break;
  }
  s.printf(" Zone - %u", zone);
}

}  // namespace rx
