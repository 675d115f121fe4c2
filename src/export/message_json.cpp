#include "export/message_json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "conversions/conversions.h"
#include "link/message_table.h"

namespace rx {

namespace {

// Latitudes and longitudes travel in milliarcseconds: the degrees of that count, so that
// the value matches the logs' lat(ms) column.
double degrees(double radians) {
  return static_cast<double>(radians_to_mas(radians)) / double{kMasPerDegree};
}

// A value scaled from a count on the wire, rounded to the count's decimals, so that
// 40134 cm reads 401.34 and not the long expansion of the nearest binary value.
double decimals(double value, int places) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  const double scale = kScale[places];
  return std::round(value * scale) / scale;
}

JsonObject channel_json(const ChannelStatus& c) {
  JsonObject o;
  o["svid"] = c.svid;
  o["ch_mode"] = c.ch_mode;
  o["sig_str"] = c.sig_str;
  o["ch_stat"] = c.ch_stat;
  return o;
}

void put_position(JsonObject& o, const PositionStatus& p, int channels) {
  const std::string time = iso8601_time(p.year, p.month, p.day, p.hour, p.minutes, p.seconds);
  if (!time.empty()) o["time"] = time;
  o["lat_deg"] = degrees(p.latitude);
  o["lon_deg"] = degrees(p.longitude);
  o["height_m"] = decimals(p.height, 2);
  o["height_msl_m"] = decimals(p.height_msl, 2);
  o["north_m"] = decimals(p.north, 2);
  o["east_m"] = decimals(p.east, 2);
  o["vertical_m"] = decimals(p.vertical, 2);
  o["velocity_m_s"] = decimals(p.velocity, 2);
  o["heading_deg"] = decimals(p.heading, 1);
  o["dop"] = decimals(p.dop, 1);
  o["dop_type"] = p.dop_type != 0 ? "HDOP" : "PDOP";
  o["no_vis_sat"] = p.no_vis_sat;
  o["no_tracked"] = p.no_tracked;
  o["rcvr_status"] = p.rcvr_status;
  JsonObject list = JsonObject::array();
  for (int k = 0; k < channels; ++k) list.push_back(channel_json(p.channels[k]));
  o["channels"] = std::move(list);
}

JsonObject satellite_json(const VisibleSatellite& s) {
  JsonObject o;
  o["svid"] = s.svid;
  o["doppler_hz"] = s.doppler;
  o["elevation_deg"] = s.elevation;
  o["azimuth_deg"] = s.azimuth;
  o["health"] = s.health;
  return o;
}

JsonObject satellites_json(const std::array<VisibleSatellite, 12>& list, uint8_t count) {
  JsonObject a = JsonObject::array();
  for (size_t i = 0; i < list.size() && i < count; ++i) a.push_back(satellite_json(list[i]));
  return a;
}

JsonObject combinations_json(const std::array<DopCombination, 9>& list, int places) {
  JsonObject a = JsonObject::array();
  for (const DopCombination& c : list) {
    JsonObject o;
    o["svids"] = std::vector<uint8_t>(c.svids.begin(), c.svids.begin() + places);
    o["dop"] = c.xdop / 10.0;
    a.push_back(std::move(o));
  }
  return a;
}

void put_dop_code(JsonObject& o, uint16_t code) {
  const char* name = dop_code_name(code);
  if (name != nullptr) {
    o["dop_type"] = name;
  } else {
    o["dop_code"] = code;
  }
}

void put_range(JsonObject& o, const RangeData& range, const PositionStatus& p, int channels) {
  o["local_time_s"] = range.local_time;
  JsonObject list = JsonObject::array();
  for (int k = 0; k < channels; ++k) {
    const ChannelStatus& c = p.channels[k];
    JsonObject ch;
    ch["svid"] = c.svid;
    ch["range_mode"] = range.range_mode[k];
    ch["transmit_time_s"] = c.transmit_time;
    ch["icp_cycles"] = c.icp / 65536.0;
    ch["raw_code_phase"] = c.raw_code_phase;
    ch["code_disc"] = c.code_disc;
    list.push_back(std::move(ch));
  }
  o["channels"] = std::move(list);
}

void put_extended(JsonObject& o, const ExtendedSolution& x, const PositionStatus& p, int channels) {
  o["gdop"] = decimals(x.gdop, 1);
  o["pdop"] = decimals(x.pdop, 1);
  o["hdop"] = decimals(x.hdop, 1);
  o["vdop"] = decimals(x.vdop, 1);
  o["tdop"] = decimals(x.tdop, 1);
  o["magvar_deg"] = decimals(x.magvar, 1);
  o["v_north_m_s"] = decimals(x.v_north, 1);
  o["v_east_m_s"] = decimals(x.v_east, 1);
  o["v_up_m_s"] = decimals(x.v_up, 1);
  o["aodd_s"] = decimals(x.aodd, 1);
  o["ecef_x_m"] = decimals(x.ecef_x, 2);
  o["ecef_y_m"] = decimals(x.ecef_y, 2);
  o["ecef_z_m"] = decimals(x.ecef_z, 2);
  std::vector<uint8_t> ure;
  for (int k = 0; k < channels; ++k) ure.push_back(p.channels[k].ure);
  o["ure"] = ure;
  std::vector<double> a_inv;
  for (double a : x.a_inv) a_inv.push_back(decimals(a, 1));
  o["a_inv"] = a_inv;
  o["clock_bias_m"] = decimals(x.clock_bias, 1);
  o["offset_m_s"] = decimals(x.offset, 1);
}

void put_corrections(JsonObject& o, const CorrectionTable& t) {
  o["time_reference_s"] = t.time_reference;
  o["second_part"] = t.second_part;
  JsonObject list = JsonObject::array();
  for (const CorrectionEntry& e : t.entries) {
    JsonObject c;
    c["svid"] = e.svid;
    c["prc_m"] = e.prc;
    c["prrc_m_s"] = e.prrc;
    c["iode"] = e.iode;
    list.push_back(std::move(c));
  }
  o["entries"] = std::move(list);
}

void put_selection(JsonObject& o, const SatelliteSelectionInfo& s, int places) {
  char time[kIsoTimeSize];
  if (s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31 && s.hour < 24 && s.minutes < 60) {
    // The alert planning block is dated to the minute.
    std::snprintf(time, sizeof time, "%04u-%02u-%02uT%02u:%02uZ", unsigned{s.year},
                  unsigned{s.month}, unsigned{s.day}, unsigned{s.hour}, unsigned{s.minutes});
    o["time"] = time;
  }
  o["satellites"] = satellites_json(s.satellites, s.count);
  put_dop_code(o, s.dop_code);
  o["combinations"] = combinations_json(s.combinations, places);
}

void put_event(JsonObject& o, const LinkUnitState& u) {
  const std::string time =
      iso8601_time(u.event_year, u.event_month, u.event_day, u.event_hour, u.event_minute,
                   u.event_second + u.event_millisecond / 1000.0);
  if (!time.empty()) o["time"] = time;
  o["coordinate_system"] = u.coordinate_system;
  if (u.coordinate_system == 0) {
    o["lat_deg"] = u.event_coord_1 / double{kMasPerDegree};
    o["lon_deg"] = u.event_coord_2 / double{kMasPerDegree};
  } else {
    // Grid coordinates in hundredths of the system's unit (metres or feet).
    o["event_coord_1"] = u.event_coord_1 / 100.0;
    o["event_coord_2"] = u.event_coord_2 / 100.0;
  }
  o["event_coord_3"] = u.event_coord_3 / 100.0;
  o["event_zone"] = u.event_zone;
}

void put_payload(JsonObject& o, std::span<const uint8_t> frame, int16_t index) {
  const size_t total = static_cast<size_t>(MessageTable::total_length(index));
  std::string hex;
  constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 4; i + 3 < total && i < frame.size(); ++i) {
    hex.push_back(kDigits[frame[i] >> 4]);
    hex.push_back(kDigits[frame[i] & 0x0F]);
  }
  o["payload"] = std::move(hex);
}

// The parameter answers: the setting or settings each one carries.
bool put_parameter(JsonObject& o, int16_t index, const Model& model) {
  const ReceiverSettings& s = model.settings;
  const PositionStatus& p = model.position;
  switch (index) {
    case msg::Aa:
      o["hour"] = p.hour;
      o["minutes"] = p.minutes;
      o["seconds"] = p.seconds;
      return true;
    case msg::Ab:
      o["gmt_hours"] = s.gmt_hours;
      o["gmt_minutes"] = s.gmt_minutes;
      return true;
    case msg::Ac:
      o["month"] = p.month;
      o["day"] = p.day;
      o["year"] = p.year;
      return true;
    case msg::Ad:
      o["lat_deg"] = degrees(p.latitude);
      return true;
    case msg::Ae:
      o["lon_deg"] = degrees(p.longitude);
      return true;
    case msg::Af:
      o["height_m"] = decimals(p.height, 2);
      return true;
    case msg::Ag:
      o["mask_angle_deg"] = s.mask_angle;
      return true;
    case msg::Ah:
      o["select_mode"] = s.select_mode;
      return true;
    case msg::Ai:
      o["manual_select"] = s.manual_select;
      return true;
    case msg::Aj:
      put_dop_code(o, s.dop_type_setting);
      return true;
    case msg::Ak:
      o["dop_hysteresis"] = decimals(s.dop_hysteresis, 1);
      return true;
    case msg::Al:
    case msg::AC:
      o["dop_threshold"] = decimals(s.dop_threshold, 1);
      o["dop_threshold_kind"] = s.dop_threshold_kind;
      return true;
    case msg::Am: {
      std::vector<int> ignored;
      for (int svid = 1; svid <= 32; ++svid) {
        if (s.ignore_flags[static_cast<size_t>(svid)] != 0) ignored.push_back(svid);
      }
      o["ignored_svids"] = ignored;
      return true;
    }
    case msg::An:
      o["almanac_update"] = s.almanac_update;
      return true;
    case msg::Ao:
    case msg::Ap:
      o["datum_number"] = s.datum_number;
      o["datum_sma_m"] = s.datum_sma;
      o["datum_inv_flattening"] = s.datum_inv_flattening;
      o["datum_dx_m"] = s.datum_dx;
      o["datum_dy_m"] = s.datum_dy;
      o["datum_dz_m"] = s.datum_dz;
      return true;
    case msg::Aq:
      o["ionospheric_correction"] = s.ionospheric_correction;
      return true;
    case msg::Ar:
      o["fix_type"] = s.fix_type;
      return true;
    case msg::As:
      o["hold_lat_deg"] = degrees(s.hold_latitude);
      o["hold_lon_deg"] = degrees(s.hold_longitude);
      o["hold_height_m"] = decimals(s.hold_height, 2);
      o["hold_height_type"] = s.hold_height_type;
      return true;
    case msg::At:
      o["position_hold"] = s.position_hold;
      return true;
    case msg::Au:
      o["altitude_hold_height_m"] = decimals(s.altitude_hold_height, 2);
      o["altitude_hold_height_type"] = s.altitude_hold_height_type;
      return true;
    case msg::Av:
      o["altitude_hold"] = s.altitude_hold;
      return true;
    case msg::Aw:
      o["utc_correction"] = s.utc_correction;
      return true;
    case msg::Ax:
      o["epoch_offset"] = s.epoch_offset;
      return true;
    case msg::Ay:
      o["pps_offset_ns"] = s.pps_offset;
      return true;
    case msg::Az:
      o["pps_delay_ns"] = s.pps_delay;
      return true;
    case msg::AA:
      o["ephemeris_hold"] = s.ephemeris_hold;
      return true;
    case msg::AB:
      o["application_type"] = s.application_type;
      return true;
    case msg::AD:
      o["fix_delay_threshold"] = s.fix_delay_threshold;
      o["correction_delay_threshold"] = s.correction_delay_threshold;
      return true;
    case msg::AE:
      o["output_alignment"] = s.output_alignment;
      return true;
    case msg::AF:
      o["high_res_mask_deg"] = decimals(s.high_res_mask, 1);
      return true;
    case msg::AG:
      o["raim_isolation"] = s.raim_isolation;
      return true;
    case msg::AH:
      o["flight_phase"] = s.flight_phase;
      return true;
    case msg::AI:
      o["raim_alarm_limit"] = decimals(s.raim_alarm_limit, 1);
      return true;
    case msg::AJ:
      o["differential_timeout"] = s.differential_timeout;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool format_iso8601(char* out, unsigned year, unsigned month, unsigned day, unsigned hour,
                    unsigned minute, double seconds) {
  out[0] = '\0';
  if (month < 1 || month > 12 || day < 1 || day > 31 || year > 9999 || hour > 23 || minute > 59) {
    return false;
  }
  if (!(seconds >= 0.0) || seconds >= 61.0) seconds = 0.0;
  // Milliseconds, rounded down, so that 59.9996 never shows as 60.000.
  const unsigned millis = static_cast<unsigned>(std::floor(seconds * 1000.0)) % 100000u;
  std::snprintf(out, kIsoTimeSize, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", year % 10000u,
                month % 100u, day % 100u, hour % 100u, minute % 100u, millis / 1000u,
                millis % 1000u);
  return true;
}

std::string iso8601_time(unsigned year, unsigned month, unsigned day, unsigned hour,
                         unsigned minute, double seconds) {
  char text[kIsoTimeSize];
  format_iso8601(text, year, month, day, hour, minute, seconds);
  return text;
}

JsonObject message_json(int16_t index, std::span<const uint8_t> frame, const Model& model) {
  JsonObject o;
  if (index >= 0 && index < kMessageCount) {
    o["id"] = std::string(kFullMessageTable[static_cast<size_t>(index)].id, 2);
  }
  if (put_parameter(o, index, model)) return o;
  switch (index) {
    case msg::Ba:
      put_position(o, model.position, 6);
      break;
    case msg::Ea:
      put_position(o, model.position, 8);
      break;
    case msg::Bb:
      o["satellites"] = satellites_json(model.visibility.satellites, model.visibility.count);
      break;
    case msg::Bc:
    case msg::Ec:
      put_dop_code(o, model.dop_table.dop_code);
      o["valid_count"] = model.dop_table.valid_count;
      o["selection"] = model.dop_table.selection;
      o["combinations"] = combinations_json(model.dop_table.combinations, index == msg::Ec ? 8 : 6);
      break;
    case msg::Bg:
      put_range(o, model.range, model.position, 6);
      break;
    case msg::Eg:
      put_range(o, model.range, model.position, 8);
      break;
    case msg::Bj:
      o["leap_code"] = model.leap_second.leap_code;
      break;
    case msg::Bk:
      put_extended(o, model.extended, model.position, 6);
      break;
    case msg::Ek:
      put_extended(o, model.extended, model.position, 8);
      break;
    case msg::Cd:
      put_selection(o, model.selection, 6);
      break;
    case msg::Fd:
      put_selection(o, model.selection, 8);
      break;
    case msg::Ce:
      put_corrections(o, model.corrections);
      break;
    case msg::Rn:
      put_event(o, model.link_unit);
      break;
    default:
      put_payload(o, frame, index);
      break;
  }
  return o;
}

}  // namespace rx
