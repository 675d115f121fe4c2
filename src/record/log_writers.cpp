/*
 * Formats model data into one open record file: comma-separated header and row pairs, the alert
 * planning text, hex lines and event marks. Header and row of a log must keep the same column
 * order and be called with the same channel count, since nothing here checks one against the
 * other. The writers only gather text in the LogFile; the caller ends the record, which is when it
 * may reach the disk. Most keep nothing between calls, but the corrections row carries a small
 * state from one message to the next, because one row can come from two messages.
 */
#include "record/log_writers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "conversions/conversions.h"
#include "conversions/text_format.h"

namespace rx {

namespace {

// Header and row writers both pass their count through here, so they agree on the columns: 12
// gives eight groups, -1 gives none.
int clamp_channels(int channels) {
  return std::clamp(channels, 0, kEightChannels);
}

// "000102...feff": the lower-case hex digits of each byte.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (size_t b = 0; b < 256; ++b) {
    // Byte 0xA7 (167) puts 'a' at 334 and '7' at 335, so the pair for a byte starts at twice its
    // value.
    pairs[2 * b] = kDigits[b >> 4];
    pairs[2 * b + 1] = kDigits[b & 0x0F];
  }
  return pairs;
}();

}  // namespace

// ---- position log ----

void write_position_header(LogFile& out, int channels) {
  channels = clamp_channels(channels);
  out.text("month,day,year,hour,minutes,seconds,lat(ms),");
  out.text("long(ms),height,height_msl,north,east,vertical,");
  out.text("velocity,heading,dop_type,dop,");
  out.text("no_vis_sat,no_tracked,rcvr_status,");
  for (int k = 1; k <= channels; ++k) {
    out.print("svid_%d,ch_mode_%d,sig_str_%d,ch_stat_%d", k, k, k, k);
    // The last group is followed by the line end instead of a comma; the rows do end in a comma
    // before their line end.
    out.text(k < channels ? "," : "\n");
  }
}

void write_position_row(LogFile& out, const PositionStatus& p, int channels) {
  channels = clamp_channels(channels);
  // The DOP type text carries its own comma, so "%s%.1f" fills two columns, dop_type and dop. The
  // receiver status is upper-case hexadecimal without a prefix.
  out.print(
      "%d,%d,%d,%d,%d,%.9f,%ld,%ld,%.2f,%.2f,%5.1f,%5.1f,%5.1f,%6.2f,%5.1f,%s%.1f,%2d,%d,%X,",
      p.month, p.day, p.year, p.hour, p.minutes, p.seconds,
      static_cast<long>(radians_to_mas(p.latitude)), static_cast<long>(radians_to_mas(p.longitude)),
      p.height, p.height_msl, static_cast<double>(p.north), static_cast<double>(p.east),
      static_cast<double>(p.vertical), p.velocity, p.heading, p.dop_type != 0 ? "HDOP," : "PDOP,",
      p.dop, p.no_vis_sat, p.no_tracked, static_cast<unsigned>(p.rcvr_status));
  for (int k = 0; k < channels; ++k) {
    const ChannelStatus& c = p.channels[static_cast<size_t>(k)];
    out.print("%d,%d,%d,%X,", c.svid, c.ch_mode, c.sig_str, static_cast<unsigned>(c.ch_stat));
  }
  out.text("\n");
}

// ---- range log ----

void write_range_header(LogFile& out, int channels) {
  channels = clamp_channels(channels);
  out.text("gps local time (sec),");
  for (int k = 1; k <= channels; ++k) {
    out.text("CH, SVID, Mode,GPS Time   ,");
    out.text("ICP(integer),ICP(fract),");
    out.text("Raw Code Ph.,Code Disc,");
  }
  out.text("\n");
}

// Joins two parts of the model by channel: the mode comes from the range data, all other channel
// columns from the position status. Both must belong to the same moment for a row to make sense.
void write_range_row(LogFile& out, const RangeData& range, const PositionStatus& p, int channels) {
  channels = clamp_channels(channels);
  out.print(" %.9f,", range.local_time);
  for (int k = 1; k <= channels; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const ChannelStatus& c = p.channels[i];
    // Unsigned, so that the shift brings in zeros and both halves print as positive numbers:
    // 0x00028000 gives 2 whole cycles and 32768, half a cycle.
    const uint32_t icp = static_cast<uint32_t>(c.icp);
    // The ICP as whole cycles and 1/65536 cycle.
    out.print("%d,%d,%d,%.9f,%u,%u,%ld,%d,", k, c.svid, range.range_mode[i], c.transmit_time,
              static_cast<unsigned>(icp >> 16), static_cast<unsigned>(icp & 0xFFFFu),
              static_cast<long>(c.raw_code_phase), c.code_disc);
  }
  out.text("\n");
}

// ---- extended data log ----

void write_extended_header(LogFile& out, int channels) {
  channels = clamp_channels(channels);
  out.text("GDOP,PDOP,HDOP,VDOP,TDOP,MAGVAR,");
  out.text("V_NORTH,V_EAST,V_UP,AODD,ECEF_X,ECEF_Y,ECEF_Z,");
  for (int i = 1; i <= channels; ++i) out.print("Ch%i,", i);
  // Two digits with a leading zero: A-inv01 to A-inv10, one heading for each a_inv value of the
  // row.
  for (int i = 1; i <= 10; ++i) out.print("A-inv%02i,", i);
  out.text("BIAS,");
  out.text("OFFSET");
  out.text("\n");
}

void write_extended_row(LogFile& out, const ExtendedSolution& e, const PositionStatus& p,
                        int channels) {
  channels = clamp_channels(channels);
  // A few pieces of many columns each: a row is written at the cost of its numbers.
  out.print("%6.1f,%6.1f,%6.1f,%6.1f,%6.1f,%6.1f,%7.1f,%7.1f,%7.1f,%6.1f,%11.2f,%11.2f,%11.2f,",
            e.gdop, e.pdop, e.hdop, e.vdop, e.tdop, e.magvar, e.v_north, e.v_east, e.v_up, e.aodd,
            e.ecef_x, e.ecef_y, e.ecef_z);
  // The per-channel column is taken from the position status, not from the extended solution.
  for (int k = 0; k < channels; ++k) out.print("%2d,", p.channels[static_cast<size_t>(k)].ure);
  const std::array<double, 10>& a = e.a_inv;
  // Twelve values in one piece: the ten a_inv elements, then the clock bias and the offset under
  // BIAS and OFFSET.
  out.print("%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,%7.1f,", a[0], a[1],
            a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], e.clock_bias, e.offset);
  out.text("\n");
}

// ---- corrections log ----

void write_corrections_header(LogFile& out, bool older_columns) {
  out.text("GPS Time Reference,");
  if (older_columns) {
    for (int i = 1; i <= 6; ++i) {
      out.text("Ch, SVID, Psrng Corr, Psrng Rate Corr,");
      out.text("Ephemeris Issue,");
    }
  } else {
    for (int i = 1; i <= 8; ++i) {
      out.print("Ch%i, SVID, Psrng Corr, Psrng Rate Corr,", i);
      out.text("Ephemeris Issue,");
    }
  }
  out.text("\n");
}

namespace {

// Writes the five columns of one heading group, each with its comma, so groups can be strung
// together and the caller decides where the line ends.
void write_correction_entry(LogFile& out, int channel, const CorrectionEntry& entry) {
  out.print("%d,", channel);
  out.print("%d,", entry.svid);
  out.print("%.2f,", entry.prc);
  out.print("%.3f,", entry.prrc);
  out.print("%u,", static_cast<unsigned>(entry.iode));
}

}  // namespace

void write_corrections_row(LogFile& out, const CorrectionTable& table, bool older_columns,
                           CorrectionsRowState& state) {
  // In this layout each table is a whole row of six groups, so the state is neither read nor
  // changed.
  if (older_columns) {
    out.print(" %.1f,", table.time_reference);
    for (int k = 0; k < 6; ++k) write_correction_entry(out, k + 1, table.entries[size_t(k)]);
    out.text("\n");
    return;
  }
  // A table with second_part 1 holds channels 7 and 8 in its first two entries and completes the
  // row begun by the table before. When two first parts follow each other, the second one ends the
  // earlier row at six groups before it starts its own.
  const bool continuation = table.second_part == 1;
  if (!continuation && !state.corrections_row_ended) {
    // Ends the previous row; right after the header this is an empty line.
    out.text("\n");
    state.row_open_in_file = false;
  }
  if (continuation) {
    write_correction_entry(out, 7, table.entries[0]);
    write_correction_entry(out, 8, table.entries[1]);
    out.text("\n");
    state.corrections_row_ended = true;
    state.row_open_in_file = false;
  } else {
    out.print(" %.1f,", table.time_reference);
    for (int k = 0; k < 6; ++k) write_correction_entry(out, k + 1, table.entries[size_t(k)]);
    state.corrections_row_ended = false;
    // The row stays without a line end. Whoever closes the file looks at this flag to end the line
    // first.
    state.row_open_in_file = true;
  }
}

// ---- alert planning text ----

namespace {

constexpr const char* kFillerLine = "                                       \n";  // 39 blanks

}  // namespace

void write_alert_text(LogFile& out, const SatelliteSelectionInfo& s, int channels) {
  channels = clamp_channels(channels);
  // The count comes from the message and may exceed the array, so the loop is bounded by both. The
  // line below still prints the count as received.
  const int visible = std::min<int>(s.count, static_cast<int>(s.satellites.size()));
  out.print("Date = %d/%d/%d  ", s.month, s.day, s.year);
  out.print("Time = %d:%d\n", s.hour, s.minutes);
  out.text("   SATELLITE VISIBILITY INFORMATION\n\n");
  // Ends in a lone CR, which a text file keeps as it is, so the column heading follows without a
  // line feed between.
  out.print("Number of sats visible: %d\r", s.count);
  out.text("SVID Doppler Elevation Azimuth Health \n");
  for (int i = 0; i < visible; ++i) {
    const VisibleSatellite& v = s.satellites[static_cast<size_t>(i)];
    out.print("%3d%9d%8d%8d", v.svid, v.doppler, v.elevation, v.azimuth);
    out.text(alert_health_text(v.health));
    out.text("\n");
  }
  // Pads the satellite table to twelve lines so that what follows keeps its place: five satellites
  // are followed by seven blank lines.
  for (int i = visible; i < 12; ++i) out.text(kFillerLine);
  out.text("\n");
  // A code without a name gives nullptr, and the line then starts with the blanks before "SVIDs".
  if (const char* name = dop_code_name(s.dop_code)) {
    out.text(name);
    out.text(" ");
  }
  out.text("              SVIDs\n");
  out.text("        Ch1  Ch2  Ch3  Ch4  Ch5  Ch6\n\n");
  int zero_rows = 0;
  for (const DopCombination& row : s.combinations) {
    // A zero DOP marks an unused combination. It is skipped here and only counted for the blank
    // lines at the end.
    if (row.xdop == 0) {
      ++zero_rows;
      continue;
    }
    // The DOP is held in tenths: 25 prints as " 2.5".
    out.print("%4.1f", row.xdop * 0.1);
    out.text("   ");
    for (int k = 0; k < channels; ++k) out.print("%4d ", row.svids[static_cast<size_t>(k)]);
    out.text("\n");
  }
  // Starts at 1, so three skipped rows leave two blank lines, and one leaves none.
  for (int i = 1; i < zero_rows; ++i) out.text(kFillerLine);
}

// ---- link-unit position log ----

void write_unit_position_header(LogFile& out, uint8_t coordinate_system) {
  out.text("month,day,year,hour,minutes,seconds,");
  // Selects names and units only. The column count is the same for every system, so the row writer
  // can fill any of these headings.
  switch (coordinate_system) {
    case 0:
      out.text("latitude(ms),longitude(ms),height(m),");
      break;
    case 1:
    case 3:
      out.text("northing(m),easting(m),height(m),");
      break;
    case 2:
    case 4:
    case 6:
      out.text("northing(ft),easting(ft),height(ft),");
      break;
    default:
      out.text("X(m),Y(m),Z(m),");
      break;
  }
  out.text("zone\n");
}

void write_unit_position_row(LogFile& out, const LinkUnitState& u) {
  out.print("%02u,%02u,%4u,", unsigned{u.event_month}, unsigned{u.event_day},
            unsigned{u.event_year});
  // Seconds and milliseconds share one column: 7 and 45 print as "07.045".
  out.print("%02u,%02u,%02u.%03u,", unsigned{u.event_hour}, unsigned{u.event_minute},
            unsigned{u.event_second}, unsigned{u.event_millisecond});
  // Only system 0 prints the first two coordinates as stored; the others are divided by 100. The
  // third coordinate is divided by 100 in every system.
  if (u.coordinate_system == 0) {
    out.print("%ld,", static_cast<long>(u.event_coord_1));  // milliarcseconds
    out.print("%ld,", static_cast<long>(u.event_coord_2));
  } else {
    out.print("%10.2f,", u.event_coord_1 / 100.0);  // centimetres or hundredths of a foot
    out.print("%10.2f,", u.event_coord_2 / 100.0);
  }
  out.print("%.2f,", u.event_coord_3 / 100.0);
  out.print("%u,", unsigned{u.event_zone});
  out.text("\n");
}

// ---- hex lines ----

void write_hex_record(LogFile& out, std::span<const uint8_t> frame, int total_length,
                      bool display_lead) {
  // 4 lead characters, two digits per payload byte of the longest frame (377 bytes) and
  // the CR fit with room to spare; a longer payload is cut at this length.
  constexpr size_t kLongestLine = 1001;
  // The shorter of the frame and its table length counts, and a negative table length is taken as
  // 0, so no byte past the frame is read.
  const size_t length = std::min(frame.size(), static_cast<size_t>(std::max(total_length, 0)));
  const size_t lead = display_lead ? 2 : std::min<size_t>(length, 4);
  // Four lead bytes and the last three bytes are not payload. A 10-byte frame has 3 payload bytes,
  // frame[4] to frame[6], and its line is 4 + 6 + 1 = 11 bytes before the line end.
  const size_t payload = length > 7 ? length - 7 : 0;
  const size_t pairs = std::min(payload, (kLongestLine - 1 - lead) / 2);
  // The room asked for is exactly what the function below writes; any change to the line's parts
  // must change this sum too.
  out.put_in_place(lead + 2 * pairs + 1, [&](char* line) {
    if (display_lead) {
      line[0] = '5';
      line[1] = ',';
    } else {
      for (size_t i = 0; i < lead; ++i) line[i] = static_cast<char>(frame[i]);
    }
    // Two digits a byte by table: this runs for every byte of every frame logged.
    char* at = line + lead;
    for (size_t i = 0; i < pairs; ++i, at += 2) {
      std::memcpy(at, kHexPairs.data() + 2 * size_t{frame[4 + i]}, 2);
    }
    *at++ = '\r';
    return static_cast<size_t>(at - line);
  });
  // Bytes put in place are not translated, so the line end goes through text(): in a text file the
  // line closes with CR CR LF.
  out.text("\n");
}

// ---- event log ----

void write_event_mark(LogFile& out, const PositionStatus& p) {
  out.text("** Event: ");
  out.text("Date ");
  // Month and day are padded with a blank, hours and minutes below with a zero.
  out.print("%2d/%2d/%4d ", p.month, p.day, p.year);
  out.text("Time ");
  // Truncated to the digits shown: a mark just before a whole second is not logged as it.
  out.print("%02d:%02d:%s\n", p.hour, p.minutes, truncated_seconds_text(p.seconds, 7, 4).c_str());
}

}  // namespace rx
