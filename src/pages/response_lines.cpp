/*
 * Turns parameter answers into text in the response line. A function in namespace page hands its
 * formatter to show_line, which starts a fresh response line and lets the formatter print from the
 * model's position or settings. The formatters only read the model and keep no state between
 * calls, so the model must already hold the new answer when a page function runs. The leap second
 * and reference point functions at the end work differently: they take their record and the writer
 * directly and do not start the line themselves.
 */
#include "pages/response_lines.h"

#include <cstdlib>
#include <iterator>

#include "conversions/angles.h"
#include "conversions/conversions.h"
#include "pages/display.h"
#include "screen/regions.h"

namespace rx {

namespace {

// Any nonzero value counts as enabled, not just 1.
void enable_line(ResponseWriter& out, const char* what, uint16_t value) {
  out.printf("%s = %s\r\n", what, value != 0 ? "ENABLE" : "DISABLE");
}

void time_line(const Model& m, ResponseWriter& s) {
  const PositionStatus& p = m.position;
  s.printf("time = %2u:%02u:%02.0f\n", unsigned{p.hour}, unsigned{p.minutes}, p.seconds);
}

void gmt_line(const Model& m, ResponseWriter& s) {
  const ReceiverSettings& r = m.settings;
  // The sign comes from gmt_sign alone and the hours are printed without theirs, so an offset of
  // less than an hour keeps its minus: sign -1, hours 0 and minutes 30 give "-00:30". Taking the
  // absolute value also keeps negative hours from turning into a huge unsigned number.
  s.printf("GMT correction = %c%02u:%02u\r\n", r.gmt_sign < 0 ? '-' : ' ',
           static_cast<unsigned>(std::abs(int{r.gmt_hours})), unsigned{r.gmt_minutes});
}

void date_line(const Model& m, ResponseWriter& s) {
  const PositionStatus& p = m.position;
  // The widths are minimums, so a year such as 1998 still prints all four digits.
  s.printf("date = %2u/%2u/%2u\n", unsigned{p.month}, unsigned{p.day}, unsigned{p.year});
}

void latitude_line(const Model& m, ResponseWriter& s) {
  const Dms d = to_dms(m.position.latitude);
  // The sign always takes one column, a blank when positive, so the digits start at the same place
  // in both hemispheres. Latitude asks for two degree digits, longitude for three.
  s.printf("latitude =  %c%s\r\n", d.negative ? '-' : ' ',
           angle_text(d, 2, AngleStyle::spaces).c_str());
}

void longitude_line(const Model& m, ResponseWriter& s) {
  const Dms d = to_dms(m.position.longitude);
  s.printf("longitude =  %c%s\r\n", d.negative ? '-' : ' ',
           angle_text(d, 3, AngleStyle::spaces).c_str());
}

void height_line(const Model& m, ResponseWriter& s) {
  s.printf("height (GPS) = %9.2f\r\n", m.position.height);
  // The ten leading spaces place the second height under the first, behind the "Response: " label.
  s.printf("          height (MSL) = %9.2f\r\n", m.position.height_msl);
}

void mask_angle_line(const Model& m, ResponseWriter& s) {
  s.printf("mask angle = %2d\r\n", m.settings.mask_angle);
}

void select_mode_line(const Model& m, ResponseWriter& s) {
  switch (m.settings.select_mode) {
    case 0:
      s.write("satellite select mode = AUTOMATIC\r\n");
      break;
    case 1:
      s.write("satellite select mode = MANUAL\r\n");
      break;
    // Every code other than 0 and 1 is shown as HIGHEST.
    default:
      s.write("satellite select mode = HIGHEST\r\n");
      break;
  }
}

void manual_select_line(const Model& m, ResponseWriter& s) {
  s.write("satellite select = ");
  for (size_t channel = 0; channel < m.settings.manual_select.size(); ++channel) {
    // A zero entry means that no satellite was chosen for the channel and is passed over. Channels
    // are numbered from 1: the value 12 at index 2 prints "svid 12 on channel 3".
    const uint8_t svid = m.settings.manual_select[channel];
    if (svid != 0) s.printf("svid %d on channel %d", svid, static_cast<int>(channel + 1));
  }
  s.write("\r\n");
}

void dop_type_line(const Model& m, ResponseWriter& s) {
  static constexpr const char* kTexts[] = {
      "DOP type = GDOP\r\n", "DOP type = HDOP\r\n", "DOP type = PDOP\r\n",
      "DOP type = TDOP\r\n", "DOP type = VDOP\r\n",
  };
  // The code indexes the table directly, from 0 for GDOP to 4 for VDOP, so the order of the texts
  // must not change. Being unsigned it needs only the upper check; a code of 5 or more writes
  // nothing.
  const uint16_t code = m.settings.dop_type_setting;
  if (code < std::size(kTexts)) s.write(kTexts[code]);
}

void dop_hysteresis_line(const Model& m, ResponseWriter& s) {
  s.printf("DOP hysteresis  = %4.1f\r\n", m.settings.dop_hysteresis);
}

void dop_threshold_line(const Model& m, ResponseWriter& s) {
  const ReceiverSettings& r = m.settings;
  // The kind decides which of the two transitions the threshold belongs to, so one formatter
  // serves both answers. For any other kind no text is written.
  if (r.dop_threshold_kind == 0) {
    s.printf("3D to 2D DOP threshold = %4.1f\r\n", r.dop_threshold);
  } else if (r.dop_threshold_kind == 1) {
    s.printf("2D to 0D DOP threshold = %4.1f\r\n", r.dop_threshold);
  }
}

// Sixteen SVIDs fill the first row; the seventeenth starts a second row under the first.
void ignore_line(const Model& m, ResponseWriter& s) {
  s.write("ignore = ");
  int on_row = 0;
  for (unsigned svid = 1; svid <= 32; ++svid) {
    // The flags are indexed by the SVID itself, so the array must reach index 32 and entry 0 is
    // not looked at. Only the exact value 1 lists a satellite.
    if (m.settings.ignore_flags[svid] != 1) continue;
    // The counter restarts at 1 because the SVID just printed is already the first of its row.
    // With all 32 flagged, 17 opens the second row and 32 brings the count to 16, so no third row
    // is started.
    if (++on_row == 17) {
      // The indent of 19 is ten for the label and nine for "ignore = ", which puts the second
      // row's numbers under the first's.
      s.printf("\r\n                   %2u ", svid);
      on_row = 1;
    } else {
      s.printf("%2u ", svid);
    }
  }
  s.write("\r\n");
}

void almanac_update_line(const Model& m, ResponseWriter& s) {
  s.write(m.settings.almanac_update != 0 ? "almanac update = UPDATE\r\n"
                                         : "almanac update = NO UPDATE\r\n");
}

// Datums 50 and 51 are the operator's own ellipsoids.
void datum_line(const Model& m, ResponseWriter& s) {
  const ReceiverSettings& r = m.settings;
  // Only the caption differs between the branches: 49 shows as "datum 49", 50 as "user datum 50".
  // The ellipsoid and the three shifts are printed for both kinds.
  if (r.datum_number < 50) {
    s.printf("datum %d = SMA - %9.3f  IF - %11.9f\r\n", r.datum_number, r.datum_sma,
             r.datum_inv_flattening);
  } else {
    s.printf("user datum %d = SMA - %9.3f  IF - %11.9f\r\n", r.datum_number, r.datum_sma,
             r.datum_inv_flattening);
  }
  s.printf("                     dx - %7.1f   dy - %7.1f   dz - %7.1f\r\n", r.datum_dx, r.datum_dy,
           r.datum_dz);
}

void ionospheric_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "ionospheric correction", m.settings.ionospheric_correction);
}

void fix_type_line(const Model& m, ResponseWriter& s) {
  s.write(m.settings.fix_type != 0 ? "position fix type = N_IN_VIEW\r\n"
                                   : "position fix type = BEST_4\r\n");
}

void position_hold_position_line(const Model& m, ResponseWriter& s) {
  const ReceiverSettings& r = m.settings;
  const Dms lat = to_dms(r.hold_latitude);
  const Dms lon = to_dms(r.hold_longitude);
  s.printf("pos_hold_pos = lat -  %c%s\r\n", lat.negative ? '-' : ' ',
           angle_text(lat, 2, AngleStyle::spaces).c_str());
  // The 25 spaces are ten for the label and 15 for "pos_hold_pos = ", so "lon" stands under "lat".
  s.printf("                         lon -  %c%s\r\n", lon.negative ? '-' : ' ',
           angle_text(lon, 3, AngleStyle::spaces).c_str());
  // The type changes only the caption, nonzero for MSL and zero for GPS; the height is printed as
  // stored, without conversion between the two.
  if (r.hold_height_type != 0) {
    s.printf("                     MSL hgt - %9.2f meters", r.hold_height);
  } else {
    s.printf("                     GPS hgt - %9.2f meters", r.hold_height);
  }
}

void position_hold_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "position hold", m.settings.position_hold);
}

void altitude_hold_height_line(const Model& m, ResponseWriter& s) {
  const ReceiverSettings& r = m.settings;
  s.printf("altitude hold height = %9.2f\r\n", r.altitude_hold_height);
  // Follows the same rule as the position hold height: any nonzero type is MSL.
  s.write(r.altitude_hold_height_type != 0 ? "                   height type =       MSL"
                                           : "                   height type =       GPS");
}

void altitude_hold_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "altitude hold", m.settings.altitude_hold);
}

void utc_correction_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "UTC time correction", m.settings.utc_correction);
}

void epoch_offset_line(const Model& m, ResponseWriter& s) {
  // The setting is held in thousandths of the unit shown: 250 prints as 0.250.
  s.printf("epoch offset = %5.3f\r\n", m.settings.epoch_offset * 0.001);
}

void pps_offset_line(const Model& m, ResponseWriter& s) {
  // The stored count is scaled by 1e-9, and nine decimals keep its last unit visible: 1 prints as
  // 0.000000001 and 500000 as 0.000500000.
  s.printf("one PPS offset = %11.9f\r\n", m.settings.pps_offset * 1e-9);
}

void pps_delay_line(const Model& m, ResponseWriter& s) {
  // Uses the same scale and precision as the offset above, so the two values can be compared digit
  // by digit.
  s.printf("one PPS delay = %11.9f\r\n", m.settings.pps_delay * 1e-9);
}

void ephemeris_hold_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "ephemeris hold", m.settings.ephemeris_hold);
}

void application_type_line(const Model& m, ResponseWriter& s) {
  static constexpr const char* kTexts[] = {
      "application type = AIR\r\n",    "application type = HAND\r\n",
      "application type = LAND\r\n",   "application type = MARINE\r\n",
      "application type = STATIC\r\n",
  };
  const uint8_t type = m.settings.application_type;
  // As with the DOP type, the code is an index into the texts and one past the table's end leaves
  // the line without text.
  if (type < std::size(kTexts)) s.write(kTexts[type]);
}

void delay_threshold_line(const Model& m, ResponseWriter& s) {
  // One answer carries both thresholds, so they are shown together, the second on its own row with
  // the equals signs aligned.
  s.printf("position fix delay threshold      = %2d\r\n", m.settings.fix_delay_threshold);
  s.printf("          correction output delay threshold = %2d\r\n",
           m.settings.correction_delay_threshold);
}

void output_alignment_line(const Model& m, ResponseWriter& s) {
  // Unlike the lines made by enable_line, only the value 1 counts as enabled here; 2 would show
  // DISABLED.
  s.write(m.settings.output_alignment == 1 ? "output alignment = ENABLED\r\n"
                                           : "output alignment = DISABLED\r\n");
}

void high_res_mask_line(const Model& m, ResponseWriter& s) {
  s.printf("High resolution mask angle = %4.1f\r\n", m.settings.high_res_mask);
}

void raim_isolation_line(const Model& m, ResponseWriter& s) {
  enable_line(s, "RAIM isolation", m.settings.raim_isolation);
}

void flight_phase_line(const Model& m, ResponseWriter& s) {
  switch (m.settings.flight_phase) {
    case 0:
      s.write("flight phase mode = EN_ROUTE\r\n");
      break;
    case 1:
      s.write("flight phase mode = TERMINAL\r\n");
      break;
    // Codes 0 and 1 have their own names; everything else falls to APPROACH, so this line always
    // has a text.
    default:
      s.write("flight phase mode = APPROACH\r\n");
      break;
  }
}

void raim_alarm_limit_line(const Model& m, ResponseWriter& s) {
  s.printf("RAIM alarm limit = %4.1f\r\n", m.settings.raim_alarm_limit);
}

void differential_timeout_line(const Model& m, ResponseWriter& s) {
  s.printf("Differential timeout = %d\r\n", m.settings.differential_timeout);
}

using ResponseLine = void (*)(const Model&, ResponseWriter&);

// begin_response_line is evaluated as an argument, so the response line is started before the
// formatter writes its first character. Formatters must therefore not start a line of their own.
void show_line(PageContext& context, ResponseLine line) {
  line(context.model, begin_response_line(context));
}

}  // namespace

// The pages of the parameter answers in messages.def: each a response line. Al and AC
// share the DOP threshold line, Ao and Ap the datum line.
namespace page {

// The first argument stays unnamed here and in the functions below because the choice of function
// already fixes the text. They share one signature so that they can be used interchangeably by a
// caller.
void time_answer(int16_t, PageContext& c) {  // Aa
  show_line(c, time_line);
}
void gmt_correction(int16_t, PageContext& c) {  // Ab
  show_line(c, gmt_line);
}
void date_answer(int16_t, PageContext& c) {  // Ac
  show_line(c, date_line);
}
void latitude_answer(int16_t, PageContext& c) {  // Ad
  show_line(c, latitude_line);
}
void longitude_answer(int16_t, PageContext& c) {  // Ae
  show_line(c, longitude_line);
}
void height_answer(int16_t, PageContext& c) {  // Af
  show_line(c, height_line);
}
void mask_angle(int16_t, PageContext& c) {  // Ag
  show_line(c, mask_angle_line);
}
void select_mode(int16_t, PageContext& c) {  // Ah
  show_line(c, select_mode_line);
}
void manual_select(int16_t, PageContext& c) {  // Ai
  show_line(c, manual_select_line);
}
void dop_type(int16_t, PageContext& c) {  // Aj
  show_line(c, dop_type_line);
}
void dop_hysteresis(int16_t, PageContext& c) {  // Ak
  show_line(c, dop_hysteresis_line);
}
// Both answers lead to the same formatter; the threshold kind in the settings, not the message,
// selects the wording.
void dop_threshold(int16_t, PageContext& c) {  // Al, AC
  show_line(c, dop_threshold_line);
}
void ignore_list(int16_t, PageContext& c) {  // Am
  show_line(c, ignore_line);
}
void almanac_update(int16_t, PageContext& c) {  // An
  show_line(c, almanac_update_line);
}
// The datum number in the settings tells a built-in datum from the operator's own, so the two
// answers need no separate pages.
void datum(int16_t, PageContext& c) {  // Ao, Ap
  show_line(c, datum_line);
}
void ionospheric_correction(int16_t, PageContext& c) {  // Aq
  show_line(c, ionospheric_line);
}
void fix_type(int16_t, PageContext& c) {  // Ar
  show_line(c, fix_type_line);
}
void position_hold_position(int16_t, PageContext& c) {  // As
  show_line(c, position_hold_position_line);
}
void position_hold(int16_t, PageContext& c) {  // At
  show_line(c, position_hold_line);
}
void altitude_hold_height(int16_t, PageContext& c) {  // Au
  show_line(c, altitude_hold_height_line);
}
void altitude_hold(int16_t, PageContext& c) {  // Av
  show_line(c, altitude_hold_line);
}
void utc_correction(int16_t, PageContext& c) {  // Aw
  show_line(c, utc_correction_line);
}
void epoch_offset(int16_t, PageContext& c) {  // Ax
  show_line(c, epoch_offset_line);
}
void pps_offset(int16_t, PageContext& c) {  // Ay
  show_line(c, pps_offset_line);
}
void pps_delay(int16_t, PageContext& c) {  // Az
  show_line(c, pps_delay_line);
}
void ephemeris_hold(int16_t, PageContext& c) {  // AA
  show_line(c, ephemeris_hold_line);
}
void application_type(int16_t, PageContext& c) {  // AB
  show_line(c, application_type_line);
}
void delay_thresholds(int16_t, PageContext& c) {  // AD
  show_line(c, delay_threshold_line);
}
void output_alignment(int16_t, PageContext& c) {  // AE
  show_line(c, output_alignment_line);
}
void high_res_mask(int16_t, PageContext& c) {  // AF
  show_line(c, high_res_mask_line);
}
void raim_isolation(int16_t, PageContext& c) {  // AG
  show_line(c, raim_isolation_line);
}
void flight_phase(int16_t, PageContext& c) {  // AH
  show_line(c, flight_phase_line);
}
void raim_alarm_limit(int16_t, PageContext& c) {  // AI
  show_line(c, raim_alarm_limit_line);
}
void differential_timeout(int16_t, PageContext& c) {  // AJ
  show_line(c, differential_timeout_line);
}

}  // namespace page

// The caller must have started the response line, since this writes straight to the writer it is
// given. Codes outside 0 to 2 are reported as unknown rather than passed over in silence.
void show_leap_second_line(const LeapSecondStatus& status, ResponseWriter& out) {
  switch (status.leap_code) {
    case 0:
      out.write("No leap second pending.\r\n");
      break;
    case 1:
      out.write("Addition of 1 leap second pending.\r\n");
      break;
    case 2:
      out.write("Subtraction of 1 leap second pending.\r\n");
      break;
    default:
      out.write("Unknown leap second parameter value returned from receiver.\r\n");
      break;
  }
}

// Here too the caller starts the line. Latitude and longitude are split first, and each sign is
// printed from its flag so that it survives when the degrees are zero.
void show_reference_point_line(const ReferencePoint& reference, ResponseWriter& out) {
  const Dms lat = to_dms(reference.ref_latitude);
  const Dms lon = to_dms(reference.ref_longitude);
  out.write("reference point =");
  out.printf(" lat - %c%s\r\n", lat.negative ? '-' : ' ',
             angle_text(lat, 2, AngleStyle::spaces).c_str());
  // The 28 spaces are ten for the label and 18 for "reference point = ", so the three values form
  // one column. The height row ends without a line break.
  out.printf("                            lon - %c%s\r\n", lon.negative ? '-' : ' ',
             angle_text(lon, 3, AngleStyle::spaces).c_str());
  out.printf("                            hgt - %7.2f", reference.ref_height);
}

}  // namespace rx
