#include "pages/measurement_pages.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "link/message_table.h"
#include "pages/page_frame.h"

namespace rx {

namespace {

constexpr int kRangeTitle = 5;        // "* Satellite Range Data *"
constexpr int kCorrectionsTitle = 6;  // "* Pseudorange Corr Data *"
constexpr int kExtensionTitle = 9;    // "* Extension Data", with its activity mark

constexpr double kSpeedOfLight = 299792458.0;  // m/s
// One ICP count: the L1 wavelength (speed of light / 1575.42 MHz) divided by 65536.
constexpr double kCarrierPhaseUnit = 2.9036510131586437e-06;  // m
constexpr double kPseudorangeLimit = 99000000.0;  // m; beyond it the column shows dashes
constexpr float kPhaseLimit = 100000.0f;          // degrees

// The range rate is formed only over one or two seconds.
constexpr double kLongestRateInterval = 2.5;  // s

constexpr int kCorrectionEntries = 6;      // entries of one Ce message
constexpr int kFirstContinuationRow = 11;  // row of channel 7 on the corrections page

// Whole seconds from the last drawing of the range page to this one, rounded: 1 or 2,
// or 0 when no range rate can be formed. Nothing drawn before (a previous time of
// zero), a time that went backwards or an interval longer than two seconds gives 0;
// the interval is taken as it is, never counted modulo a byte, so that a gap of 257 s
// does not pass for one second.
uint32_t rate_interval_seconds(double local_time, double previous_local_time) {
  if (previous_local_time == 0.0) return 0;
  const double rounded = local_time - previous_local_time + 0.5;
  if (!(rounded >= 1.0 && rounded < kLongestRateInterval + 0.5)) return 0;
  return static_cast<uint32_t>(rounded);
}

// The ICP change since the previous range message, taken modulo 2^32 (an ICP that
// decreased shows as a large positive change), per whole second, in m/s.
double range_rate(const ChannelStatus& channel, uint32_t interval_seconds) {
  if (interval_seconds == 0) return 0.0;
  const uint32_t change =
      static_cast<uint32_t>(channel.icp) - static_cast<uint32_t>(channel.icp_previous);
  return (change / interval_seconds) * kCarrierPhaseUnit;
}

// The fractional cycle of the ICP (its low 16 bits) in degrees.
float carrier_phase_degrees(int32_t icp) {
  const auto fraction = static_cast<uint16_t>(static_cast<uint32_t>(icp) & 0xFFFFu);
  return static_cast<float>(fraction) * 360.0f / 65536.0f;
}

// The older six-channel program filled a row only for the two modes it knew and had
// no "f" mark; its wider pseudorange column takes the mark's place.
bool usable_range(uint8_t range_mode, bool older_columns) {
  if (older_columns) return range_mode == 0x08 || range_mode == 0x88;
  return (range_mode & 0x0F) >= 5;
}

void write_range_row(Screen& screen, int number, const ChannelStatus& channel, uint8_t range_mode,
                     double local_time, uint32_t interval_seconds, bool older_columns) {
  screen.printf("%2d", number);
  if (channel.svid == 0 || !usable_range(range_mode, older_columns)) {
    screen.write("  -----------   --------   -------\r\n");
    return;
  }
  screen.put_char((range_mode & 0x80) ? 'p' : ' ');
  if (!older_columns) screen.put_char((range_mode & 0x40) ? 'f' : ' ');

  const double pseudorange = (local_time - channel.transmit_time) * kSpeedOfLight;
  if (std::fabs(pseudorange) < kPseudorangeLimit) {
    screen.printf(older_columns ? "%12.2f" : "%11.2f", pseudorange);
  } else {
    screen.write(older_columns ? " -----------" : "-----------");
  }

  const double rate = range_rate(channel, interval_seconds);
  if (rate != 0.0) {
    screen.printf("%11.3f", rate);
  } else {
    screen.write("   --------");
  }

  const float phase = carrier_phase_degrees(channel.icp);
  if (std::fabs(phase) < kPhaseLimit) {
    screen.printf("%10.3f\r\n", static_cast<double>(phase));
  } else {
    screen.write("   -------\r\n");
  }
}

void write_correction_row(Screen& screen, int number, const CorrectionEntry& entry) {
  screen.printf("%2d", number);
  if (entry.svid == 0) {
    screen.write("    --  ---------  --------    ----\r\n");
    return;
  }
  screen.printf("%6d", entry.svid);
  screen.printf("%11.2lf", entry.prc);
  screen.printf("%10.3lf", entry.prrc);
  screen.printf("%8u \r\n", static_cast<unsigned>(entry.iode));
}

// The distinct elements a11 a12 a13 a14 a22 a23 a24 a33 a34 a44 placed in the
// symmetric 4 x 4 matrix.
constexpr std::array<std::array<size_t, 4>, 4> kMatrixElements = {{
    {0, 1, 2, 3},
    {1, 4, 5, 6},
    {2, 5, 7, 8},
    {3, 6, 8, 9},
}};

void write_ure_rows(Screen& screen, const PositionStatus& position, size_t channels,
                    const char* six_channel_heading) {
  screen.write(channels == 8 ? "CHN   1   2   3   4   5   6   7   8\r\nURE" : six_channel_heading);
  for (size_t k = 0; k < channels; ++k) {
    const uint8_t ure = position.channels[k].ure;
    if (ure == 63) {
      screen.write("  --");
    } else {
      screen.printf("  %2d", ure);
    }
  }
  screen.write("\r\n");
}

bool within(double value, double low, double high) {
  return value > low && value < high;
}

// Every field of the range page within its column, so that the page writes the same
// cells whatever the values (a drawing that is drawn over later may then be left out).
bool range_page_in_columns(const PageContext& context, size_t rows) {
  const RangeData& range = context.model.range;
  if (!within(range.local_time, -1e7, 1e7)) return false;  // %17.9f
  for (size_t k = 0; k < rows; ++k) {
    const ChannelStatus& channel = context.model.position.channels[k];
    const double pseudorange = (range.local_time - channel.transmit_time) * kSpeedOfLight;
    if (std::isnan(pseudorange) || pseudorange <= -1e7) return false;  // %11.2f
  }
  return true;
}

// The same for the extension page.
bool extension_page_in_columns(const PageContext& context, size_t channels) {
  const ExtendedSolution& x = context.model.extended;
  for (double v : {x.gdop, x.pdop, x.hdop, x.vdop, x.tdop, x.aodd, x.magvar}) {
    if (!within(v, -999.0, 9999.0)) return false;  // %6.1f
  }
  for (double v : {x.ecef_x, x.ecef_y, x.ecef_z}) {
    if (!within(v, -1e7, 1e8)) return false;  // %11.2f
  }
  for (double v : {x.v_north, x.v_east, x.v_up, x.clock_bias, x.offset}) {
    if (!within(v, -99999.0, 999999.0)) return false;  // %7.1f
  }
  for (double v : x.a_inv) {
    if (!within(v, -99999.0, 999999.0)) return false;
  }
  for (size_t k = 0; k < channels; ++k) {
    if (context.model.position.channels[k].ure > 99) return false;  // %2d
  }
  return true;
}

}  // namespace

void show_range_page(PageContext& context, int channels) {
  const bool eight = channels == 8;
  const RangeData& range = context.model.range;
  if (range_page_in_columns(context, eight ? 8 : 6) &&
      right_page_drawn_over(context, eight ? msg::Eg : msg::Bg, kRangeTitle)) {
    context.display.previous_local_time = range.local_time;
    return;
  }
  begin_right_page(context, eight ? msg::Eg : msg::Bg);
  Screen& screen = context.screen;
  const bool older_columns = context.layout.older_range_columns;

  screen.printf("GPS LOCAL TIME %17.9f sec.\r\n", range.local_time);
  screen.write("\r\n");
  screen.write("CHN  PR(meters)   PRR(m/s)  PHASE(deg)\r\n");
  const uint32_t interval =
      rate_interval_seconds(range.local_time, context.display.previous_local_time);
  const size_t rows = eight ? 8 : 6;
  for (size_t k = 0; k < rows; ++k) {
    write_range_row(screen, static_cast<int>(k + 1), context.model.position.channels[k],
                    range.range_mode[k], range.local_time, interval, older_columns);
  }
  context.display.previous_local_time = range.local_time;

  end_right_page(context, kRangeTitle);
}

void show_corrections_page(PageContext& context) {
  begin_right_page(context, msg::Ce);
  Screen& screen = context.screen;
  const CorrectionTable& table = context.model.corrections;
  const int channels = context.layout.corrections_channels != 0
                           ? context.layout.corrections_channels
                           : context.channel_count;

  if (table.second_part == 0) {
    screen.printf("GPS Time Reference: %8.1f\r\n", table.time_reference);
    screen.write("\r\n");
    screen.write("Ch   SVID      PRC      PRRC     IODE\r\n");
    screen.write("\r\n");
    for (int k = 0; k < kCorrectionEntries; ++k) {
      write_correction_row(screen, k + 1, table.entries[static_cast<size_t>(k)]);
    }
  } else if (channels == 8) {
    // Channels 7 and 8 come in the first two entries of the continuation message; the
    // rows of the first message stay as they are.
    screen.gotoxy(1, kFirstContinuationRow);
    write_correction_row(screen, 7, table.entries[0]);
    write_correction_row(screen, 8, table.entries[1]);
  }
  // A continuation on a 6-channel receiver has nothing to show.

  end_right_page(context, kCorrectionsTitle);
}

void show_extension_page(PageContext& context, int channels) {
  const bool eight = channels == 8;
  if (extension_page_in_columns(context, eight ? 8 : 6) &&
      right_page_drawn_over(context, eight ? msg::Ek : msg::Bk, kExtensionTitle)) {
    return;
  }
  begin_right_page(context, eight ? msg::Ek : msg::Bk);
  Screen& screen = context.screen;
  const ExtendedSolution& x = context.model.extended;

  screen.printf("GDOP %6.1f      ", x.gdop);
  screen.printf("Xecef (m) %11.2f\r\n", x.ecef_x);
  screen.printf("PDOP %6.1f      ", x.pdop);
  screen.printf("Yecef (m) %11.2f\r\n", x.ecef_y);
  screen.printf("HDOP %6.1f      ", x.hdop);
  screen.printf("Zecef (m) %11.2f\r\n", x.ecef_z);
  screen.printf("VDOP %6.1f\r\n", x.vdop);
  screen.printf("TDOP %6.1f      ", x.tdop);
  screen.printf("Vnorth (m/s)  %7.1f\r\n", x.v_north);
  screen.write("                 ");  // 17 blanks, under the DOP column
  screen.printf("Veast  (m/s)  %7.1f\r\n", x.v_east);
  screen.printf("AODD (s) %6.1f  ", x.aodd);
  screen.printf("Vup    (m/s)  %7.1f\r\n", x.v_up);
  screen.printf("Clock Bias (m)   %7.1f\r\n", x.clock_bias);
  screen.printf("Osc Offset (m/s) %7.1f\r\n", x.offset);
  screen.printf("Mag Var    (deg)  %6.1f\r\n", x.magvar);

  write_ure_rows(screen, context.model.position, eight ? 8 : 6,
                 context.layout.six_channel_ure_heading);

  screen.write("A-inverse Matrix\r\n");
  for (const auto& row : kMatrixElements) {
    screen.printf("  %7.1f ", x.a_inv[row[0]]);
    for (size_t c = 1; c < row.size(); ++c) screen.printf(" %7.1f ", x.a_inv[row[c]]);
    screen.write("\r\n");
  }

  end_right_page(context, kExtensionTitle);
}

}  // namespace rx
