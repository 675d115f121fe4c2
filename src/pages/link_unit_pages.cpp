/*
 * Puts the decoded answers of the link unit into words. Most page functions at the end give a line
 * function to show_line, which begins the response line and runs it on model.link_unit; the
 * position and event answers go to drawing functions of their own instead. A line function reads
 * the state and writes only through the ResponseWriter. Its first row starts behind the ten
 * characters of "Response: ", while later rows start at the left edge, so their strings carry the
 * extra indent. Codes are looked up through write_choice in tables whose order is the code order.
 */
#include "pages/link_unit_pages.h"

#include <cstddef>
#include <span>

#include "conversions/angles.h"
#include "model/link_unit_records.h"
#include "pages/track_page.h"
#include "platform/baud_rates.h"
#include "screen/regions.h"

namespace rx {

namespace {

// A text per code; a code beyond the table writes nothing.
void write_choice(ResponseWriter& s, std::span<const char* const> texts, unsigned code) {
  // The code is unsigned, so one comparison covers the whole range.
  if (code < texts.size()) s.write(texts[code]);
}

// Latitude, longitude and radius of a position-triggered output.
void write_trigger_position(ResponseWriter& s, int32_t latitude_mas, int32_t longitude_mas,
                            uint16_t radius_m) {
  // The sign is written apart from the degrees, which could not carry it below one degree:
  // -1800000 milliarcseconds is -0 degrees 30 minutes. A blank takes its place for positive
  // angles, so the columns do not move.
  const Dms lat = split_mas(latitude_mas);
  s.printf("           Lat - %c%s         ", lat.negative ? '-' : ' ',
           angle_text(lat, 2, AngleStyle::spaces).c_str());
  const Dms lon = split_mas(longitude_mas);
  s.printf(" Lon - %c%s\r\n", lon.negative ? '-' : ' ',
           angle_text(lon, 3, AngleStyle::spaces).c_str());
  // No line end: with the mode text above, this is the third and last row of the response area.
  s.printf("           Radius - %u meters", unsigned{radius_m});
}

// The number of the addressee on the first row, the text on the second.
void mail_line(const LinkUnitState& u, ResponseWriter& s) {
  s.printf(" Destination I.D. = %u\r\n", unsigned{u.mail_destination});
  s.write("           Mail Message = ");
  for (const char ch : u.mail_text) {
    // The text stops at the first carriage return or NUL, or at the end of the array if it has
    // neither, so a full array needs no terminator.
    if (ch == '\r' || ch == '\0') break;
    // The cast keeps characters above 127 from turning negative where char is signed.
    s.put_char(static_cast<uint8_t>(ch));
  }
}

void unit_id_line(const LinkUnitState& u, ResponseWriter& s) {
  s.printf("KORVAN I.D. = %u\n", unsigned{u.unit_id});
}

void diff_correction_line(const LinkUnitState& u, ResponseWriter& s) {
  // Any value but 0 counts as enabled.
  s.write(u.diff_correction != 0 ? "Differential Correction = ENABLED\n"
                                 : "Differential Correction = DISABLED\n");
}

// Mode 0 is a single row, modes 1 and 2 add the time below.
void link_alarm_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kModes[] = {
      "Data Link Alarm = DISABLED\r\n",
      "Data Link Alarm = ENABLED\r\n",
      "Data Link Alarm = ENABLED - Corrections Stopped\r\n",
  };
  write_choice(s, kModes, u.link_alarm_mode);
  // The time is shown only for the two enabled modes. A mode above 2 writes neither a text nor a
  // time.
  if (u.link_alarm_mode == 1 || u.link_alarm_mode == 2) {
    s.printf("          Time = %u\n", unsigned{u.link_alarm_time});
  }
}

void diff_input_line(const LinkUnitState& u, ResponseWriter& s) {
  // Each text is eleven characters wide, the distance between the port headings. The first one
  // starts in column 22, under "Port A": 19 characters of label and 3 leading blanks. A new text
  // must have the same width.
  static constexpr const char* kFormats[] = {"   No Diff.", "   RTCM-104", "   Dravolex"};
  s.write("DIP         Port A     Port B     Port C     Port D\r\n");
  s.write("           Format: ");
  for (const uint8_t format : u.diff_format) write_choice(s, kFormats, format);
  s.write("\r\n           ID:     ");
  // Again eleven characters: 4 blanks, 4 digits, 3 blanks. The id is filled with zeros, so 7 reads
  // 0007.
  for (const uint16_t id : u.dip_id) s.printf("    %04u   ", unsigned{id});
}

void software_version_line(const LinkUnitState& u, ResponseWriter& s) {
  // Both numbers are printed without padding, so major 3 and minor 4 read 3.4.
  s.printf("KORVAN Software Version %u.%u", unsigned{u.sw_version_major},
           unsigned{u.sw_version_minor});
}

void control_port_line(const LinkUnitState& u, ResponseWriter& s) {
  // 0 is port A; every other value is shown as B.
  s.write(u.control_port != 0 ? "Active Control Port = B\n" : "Active Control Port = A\n");
}

// Baud (bits 6..4), data bits (bit 3), stop bits (bit 2) and parity (bits 1..0).
void port_settings(ResponseWriter& s, uint8_t config) {
  static constexpr const char* kParities[] = {"      none", "      odd ", "      even"};
  // Example: 0x5D is 0101 1101, which gives entry 5 of kBaudRates, 8 data bits, 2 stop bits and
  // parity code 1, odd. Bit 7 is masked off and has no effect.
  const unsigned baud = (config >> 4) & 0x07u;
  // Three bits can hold 0 to 7, so the index is checked against the table before use.
  if (baud < kBaudRates.size()) s.printf("%-5d", kBaudRates[baud]);
  s.write((config & 0x08) ? "   8 " : "   7 ");
  s.write((config & 0x04) ? "      2 " : "      1 ");
  // Two bits leave room for a code 3, which has no text and writes nothing.
  write_choice(s, kParities, config & 0x03u);
}

// A heading and two rows with two ports each, which fills the three rows of the area. One port's
// settings take 28 characters when the rate has up to five digits, so the bar behind them falls
// under the bar of the heading.
void port_config_line(const LinkUnitState& u, ResponseWriter& s) {
  s.write("Baud   BPC  Stop_Bits  Parity |         Baud   BPC  Stop_Bits  Parity\r\n");
  s.write("  Port A: ");
  port_settings(s, u.port_config[0]);
  s.write("  | Port B: ");
  port_settings(s, u.port_config[1]);
  s.write("\r\n  Port C: ");
  port_settings(s, u.port_config[2]);
  s.write("  | Port D: ");
  port_settings(s, u.port_config[3]);
}

void radio_delay_line(const LinkUnitState& u, ResponseWriter& s) {
  s.printf("Radio Delay = %u milliseconds\n", unsigned{u.radio_delay});
}

void transmit_channel_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kModes[] = {"Transmit Channel Mode = DISABLED\r\n",
                                           "Transmit Channel Mode = ENABLED\r\n"};
  // Receive channel first, transmit channel second: code 1 is "1/2", receive on 1 and transmit on
  // 2.
  static constexpr const char* kPairs[] = {"1/1", "1/2", "2/1", "2/2"};
  write_choice(s, kModes, u.transmit_channel_mode);
  s.write("          Receive/Transmit      = ");
  // Written in either mode, so the pair can be read while the transmit channel mode is disabled.
  write_choice(s, kPairs, u.receive_transmit);
}

void coordinate_system_line(const LinkUnitState& u, ResponseWriter& s) {
  // The position in this table is the code. state_plane_zone_line tests for 4 (SPCS27) and 6
  // (SPCS83), so a change of order here has to be followed there.
  static constexpr const char* kSystems[] = {
      "Coordinate System = geodetic\n",      "Coordinate System = local meters\n",
      "Coordinate System = local feet\n",    "Coordinate System = UTM\n",
      "Coordinate System = SPCS27(NAD27)\n", "Coordinate System = ECEF\n",
      "Coordinate System = SPCS83(NAD83)\n",
  };
  write_choice(s, kSystems, u.coordinate_system);
}

// Three rows: latitude, longitude, height. The later ones are indented by 28, that is 10 for
// "Response: ", 17 for the label and one blank, so "lat", "lon" and "hgt" stand under each other.
void reference_point_line(const LinkUnitState& u, ResponseWriter& s) {
  s.write("reference point =");
  const Dms lat = split_mas(u.lu_ref_latitude);
  s.printf(" lat - %c%s\r\n", lat.negative ? '-' : ' ',
           angle_text(lat, 2, AngleStyle::spaces).c_str());
  const Dms lon = split_mas(u.lu_ref_longitude);
  s.printf("                            lon - %c%s\r\n", lon.negative ? '-' : ' ',
           angle_text(lon, 3, AngleStyle::spaces).c_str());
  // The stored height is in hundredths: 12345 is shown as 123.45. Dividing by 100.0 and not by 100
  // keeps the fraction.
  s.printf("                            hgt - %7.2f", u.lu_ref_height / 100.0);
}

void event_input_line(const LinkUnitState& u, ResponseWriter& s) {
  // Codes 1 and 2 are both enabled and differ only in when the event is output.
  static constexpr const char* kModes[] = {"Event Input = DISABLED\n",
                                           "Event Input = ENABLED-output on request\n",
                                           "Event Input = ENABLED-output on receipt\n"};
  write_choice(s, kModes, u.event_input);
}

void event_output_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kModes[] = {
      "Disabled\r\n",
      "Enabled by time, active high\r\n",
      "Enabled by position, active high\r\n",
      "Enabled by time, active low\r\n",
      "Enabled by position, active low\r\n",
  };
  // The label is written first, so it stands alone if the mode has no text.
  s.write(" Event Output = ");
  write_choice(s, kModes, u.event_output_mode);
  // The odd modes are triggered by time, 2 and 4 by position; within each pair the first is active
  // high and the second active low. Mode 0 has no trigger, so the stored time and position are not
  // shown.
  if (u.event_output_mode == 1 || u.event_output_mode == 3) {
    // The hour is padded with a blank and the rest with zeros: 7, 5, 9 and 40 give " 7:05:09.040".
    s.printf("           Time = %2u:%02u:%02u.%03u\r\n", unsigned{u.eo_hour}, unsigned{u.eo_minute},
             unsigned{u.eo_second}, unsigned{u.eo_millisecond});
    // Month before day. The year is printed as stored, with a blank in front if it has one digit.
    s.printf("           Date = %2u/%2u/%2u", unsigned{u.eo_month}, unsigned{u.eo_day},
             unsigned{u.eo_year});
  } else if (u.event_output_mode == 2 || u.event_output_mode == 4) {
    write_trigger_position(s, u.eo_latitude, u.eo_longitude, u.eo_radius);
  }
}

// The numbering differs from the event output: 0 and 1 set a level at once, 2 and 3 at a time, 4
// and 5 by position, and even codes are the low level. Do not share the tests between the two
// functions.
void control_output_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kModes[] = {
      "low level\r\n",
      "high level\r\n",
      "low level at specified time\r\n",
      "high level at specified time\r\n",
      "low level within specified range of position\r\n",
      "high level within specified range of position\r\n",
  };
  s.printf(" Control Output %u - ", unsigned{u.control_output_number});
  write_choice(s, kModes, u.control_output_mode);
  if (u.control_output_mode == 2 || u.control_output_mode == 3) {
    // The time of a control output goes down to seconds only, with no milliseconds as the event
    // output has.
    s.printf("           Time = %2u:%02u:%02u\r\n", unsigned{u.co_hour}, unsigned{u.co_minute},
             unsigned{u.co_second});
    s.printf("           Date = %2u/%2u/%2u", unsigned{u.co_month}, unsigned{u.co_day},
             unsigned{u.co_year});
  } else if (u.control_output_mode == 4 || u.control_output_mode == 5) {
    write_trigger_position(s, u.co_latitude, u.co_longitude, u.co_radius);
  }
}

void output_format_line(const LinkUnitState& u, ResponseWriter& s) {
  // Sixteen characters each, to match the distance between the port headings; four ports end in
  // column 74.
  static constexpr const char* kFormats[] = {
      "  No Output     ", "  P/S Short     ", "  P/S Extended  ", "  P/C Sts./Sts. ",
      "  P/C Status    ", "  P/C Sts. ASCII", "  NMEA          ", "  Loran         ",
      "  Datapoints    ", "  Datapts. ASCII", "  Post Data     ",
  };
  s.write("  Port A          Port B          Port C          Port D\r\n");
  s.write("   Format:");
  for (const uint8_t format : u.output_format) write_choice(s, kFormats, format);
  s.write("\r\n Out Rate: ");
  // Also sixteen wide: 1 blank, 3 digits, 12 blanks. A rate of 5 reads 005.
  for (const uint8_t rate : u.output_rate) s.printf(" %03u            ", unsigned{rate});
}

void nmea_formats_line(const LinkUnitState& u, ResponseWriter& s) {
  s.write(" NMEA Formats - ");
  // Each bit stands for one sentence and any mix is possible: 0xA0 shows "GGA RMC ". With none of
  // the four set, only the heading remains; the lower four bits are not looked at.
  if (u.nmea_formats & 0x80) s.write("GGA ");
  if (u.nmea_formats & 0x40) s.write("GLL ");
  if (u.nmea_formats & 0x20) s.write("RMC ");
  if (u.nmea_formats & 0x10) s.write("GSA ");
}

void diff_output_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kFormats[] = {"   No Diff.", "   RTCM-104", "   Dravolex",
                                             "   ASCII   "};
  s.write("SDOP        Port A     Port B     Port C     Port D\r\n");
  s.write("           Format: ");
  // The formats come from diff_format, the field the differential input line shows as well. This
  // table has one text more, for code 3.
  for (const uint8_t format : u.diff_format) write_choice(s, kFormats, format);
  s.write("\r\n      Output Rate: ");
  for (const uint8_t rate : u.sdop_rate) s.printf("   %03u     ", unsigned{rate});
}

void range_output_line(const LinkUnitState& u, ResponseWriter& s) {
  static constexpr const char* kFormats[] = {"   No Output  ", "   Range      ", "   Range ASCII",
                                             "   ASCII   "};
  s.write("SROP        Port A        Port B        Port C        Port D\r\n");
  s.write("           Format: ");
  for (const uint8_t format : u.srop_format) write_choice(s, kFormats, format);
  s.write("\r\n      Output Rate: ");
  // Fourteen characters per rate, 3 blanks, 3 digits and 8 blanks, the distance between the port
  // headings.
  for (const uint8_t rate : u.srop_rate) s.printf("   %03u        ", unsigned{rate});
}

// Shared by the SEOP and SAOP answers, which differ only in heading and array. The heading must
// end its own line, since the format row follows directly. Both texts are fourteen wide to stay
// under their ports.
void polled_line(ResponseWriter& s, const char* heading, const std::array<uint8_t, 4>& formats) {
  static constexpr const char* kFormats[] = {"   Polled     ", "   Continuous "};
  s.write(heading);
  s.write("           Format: ");
  for (const uint8_t format : formats) write_choice(s, kFormats, format);
}

void height_reference_line(const LinkUnitState& u, ResponseWriter& s) {
  // Code 0 is mean sea level and 1 the ellipsoid.
  static constexpr const char* kReferences[] = {"mean sea level", "ellipsoid"};
  s.write(" Height Reference - ");
  write_choice(s, kReferences, u.height_reference);
}

// The zone number alone does not tell which datum it belongs to, so the coordinate system held in
// the same state decides: 6 looks the name up for NAD83, 4 for NAD27. With any other system no
// name is looked up and the bare number is shown.
void state_plane_zone_line(const LinkUnitState& u, ResponseWriter& s) {
  const unsigned zone = u.state_plane_zone;
  if (u.coordinate_system == 6) {
    s.printf("ZONE(%3u)NAD83 %s\r\n", zone, zone_name(6, u.state_plane_zone).c_str());
  } else if (u.coordinate_system == 4) {
    s.printf("ZONE(%3u)NAD27 %s\r\n", zone, zone_name(4, u.state_plane_zone).c_str());
  } else {
    s.printf(" State Plane Zone = %u", zone);
  }
}

// The call sign's eight characters as they are; an unused (NUL) character shows blank.
void call_sign_line(const LinkUnitState& u, ResponseWriter& s) {
  s.write("Radio Call Sign = ");
  // A NUL does not end the text as it does in mail_line: the loop runs over the whole array, so
  // characters behind a gap keep their place.
  for (const char ch : u.call_sign) s.put_char(ch == '\0' ? ' ' : static_cast<uint8_t>(ch));
}

using LineFunction = void (*)(const LinkUnitState&, ResponseWriter&);

// Every answer without a page of its own is one text in the response line.
void show_line(PageContext& context, LineFunction line) {
  // The response line is cleared and marked as written before the line function runs, because the
  // writer it returns is an argument of that call.
  line(context.model.link_unit, begin_response_line(context));
}

}  // namespace

// The pages of the link unit's answers in messages.def. Pc, Pd and Re have no display;
// RA is the self-test page.
namespace page {

// The flag is true for the two requested positions, Pa and Pb, and false for the answers Rx and
// Ry, which share the same two drawing functions.
void requested_position(int16_t, PageContext& c) {  // Pa
  show_short_position_page(c, true);
}
void requested_extended_position(int16_t, PageContext& c) {  // Pb
  show_extended_position_page(c, true);
}
// Reports the event first and then updates the track page, as the position messages of the
// receiver do.
void event_report(int16_t, PageContext& c) {  // Rn
  show_event_line(c);
  update_track_page(c);
}
void full_solution(int16_t, PageContext& c) {  // Rw
  show_unit_position_page(c);
}
void position_answer(int16_t, PageContext& c) {  // Rx
  show_short_position_page(c, false);
}
void extended_position_answer(int16_t, PageContext& c) {  // Ry
  show_extended_position_page(c, false);
}

// From here on each function writes to the response line through show_line, whatever the display
// mode is.
void mail(int16_t, PageContext& c) {  // Pe
  show_line(c, mail_line);
}
void unit_id(int16_t, PageContext& c) {  // Ra
  show_line(c, unit_id_line);
}
void diff_correction(int16_t, PageContext& c) {  // Rb
  show_line(c, diff_correction_line);
}
void link_alarm(int16_t, PageContext& c) {  // Rc
  show_line(c, link_alarm_line);
}
void differential_input(int16_t, PageContext& c) {  // Rd
  show_line(c, diff_input_line);
}
void software_version(int16_t, PageContext& c) {  // Rf
  show_line(c, software_version_line);
}
void control_port(int16_t, PageContext& c) {  // Rg
  show_line(c, control_port_line);
}
void port_config(int16_t, PageContext& c) {  // Rh
  show_line(c, port_config_line);
}
void radio_delay(int16_t, PageContext& c) {  // Ri
  show_line(c, radio_delay_line);
}
void transmit_channel(int16_t, PageContext& c) {  // Rj
  show_line(c, transmit_channel_line);
}
void coordinate_system(int16_t, PageContext& c) {  // Rk
  show_line(c, coordinate_system_line);
}
void reference_point(int16_t, PageContext& c) {  // Rl
  show_line(c, reference_point_line);
}
void event_input(int16_t, PageContext& c) {  // Rm
  show_line(c, event_input_line);
}
void event_output(int16_t, PageContext& c) {  // Ro
  show_line(c, event_output_line);
}
void control_output(int16_t, PageContext& c) {  // Rp
  show_line(c, control_output_line);
}
void output_format(int16_t, PageContext& c) {  // Rq
  show_line(c, output_format_line);
}
void nmea_formats(int16_t, PageContext& c) {  // Rr
  show_line(c, nmea_formats_line);
}
void diff_output(int16_t, PageContext& c) {  // Rs
  show_line(c, diff_output_line);
}
void range_output(int16_t, PageContext& c) {  // Rt
  show_line(c, range_output_line);
}
void seop_format(int16_t, PageContext& c) {  // Ru
  // show_line takes a plain function pointer, to which only a lambda without captures converts.
  // All data must therefore come in through the two parameters.
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    polled_line(s, "SEOP        Port A        Port B        Port C        Port D\r\n",
                u.seop_format);
  });
}
void saop_format(int16_t, PageContext& c) {  // Rv
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    polled_line(s, "SAOP        Port A        Port B        Port C        Port D\r\n",
                u.saop_format);
  });
}
void powerdown_response(int16_t, PageContext& c) {  // Rz
  // The state is left unnamed because the message carries nothing to show: its arrival is the
  // answer.
  show_line(c, [](const LinkUnitState&, ResponseWriter& s) {
    s.write("Powerdown response message received.");
  });
}
void mail_response(int16_t, PageContext& c) {  // RB
  show_line(c, [](const LinkUnitState&, ResponseWriter& s) {
    s.write("Mail response message received.");
  });
}
void height_reference(int16_t, PageContext& c) {  // RC
  show_line(c, height_reference_line);
}
void utm_zone(int16_t, PageContext& c) {  // RD
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    s.printf(" UTM Zone = %u", unsigned{u.utm_zone});
  });
}
void state_plane_zone(int16_t, PageContext& c) {  // RE
  show_line(c, state_plane_zone_line);
}
void antenna_height(int16_t, PageContext& c) {  // RF
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    s.printf(" Antenna Height = %u meters", unsigned{u.antenna_height});
  });
}
void magnetic_variance(int16_t, PageContext& c) {  // RG
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    // Signed, unlike the other numbers in these answers: 5 reads 05 and -5 reads -5, both two
    // characters wide.
    s.printf(" Magnetic Variance = %02d degrees", int{u.magnetic_variance});
  });
}
void call_sign(int16_t, PageContext& c) {  // RH
  show_line(c, call_sign_line);
}
void call_sign_transmittal(int16_t, PageContext& c) {  // RI
  show_line(c, [](const LinkUnitState& u, ResponseWriter& s) {
    // As with the differential correction, any value but 0 reads as enabled.
    s.write(u.call_sign_transmittal != 0 ? "Radio Call Sign Transmittal = ENABLED\n"
                                         : "Radio Call Sign Transmittal = DISABLED\n");
  });
}

}  // namespace page

}  // namespace rx
