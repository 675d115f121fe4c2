#include "export/message_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "conversions/conversions.h"
#include "conversions/utc_time.h"
#include "link/message_table.h"

namespace rx {

namespace {

// A whole frame, "@@" first, exactly as long as its message.
using Frame = std::span<const uint8_t>;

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

// One channel of a position: its satellite, mode, signal strength and status.
JsonObject channel_json(unsigned svid, unsigned mode, unsigned sig_str, unsigned status) {
  JsonObject o;
  o["svid"] = svid;
  o["ch_mode"] = mode;
  o["sig_str"] = sig_str;
  o["ch_stat"] = status;
  return o;
}
JsonObject channel_json(const ChannelStatus& c) {
  return channel_json(c.svid, c.ch_mode, c.sig_str, c.ch_stat);
}
JsonObject channel_json(const LinkUnitChannel& c) {
  return channel_json(c.svid, c.mode, c.sig_str, c.status);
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

// The link unit's one-second solution (Rw), its coordinates as the unit's system gives
// them: latitude and longitude, or hundredths of the system's unit.
void put_unit_solution(JsonObject& o, const LinkUnitState& u) {
  const std::string time = iso8601_time(u.lu_year, u.lu_month, u.lu_day, u.lu_hour, u.lu_minute,
                                        u.lu_second + u.lu_fraction / 1e9);
  if (!time.empty()) o["time"] = time;
  o["coordinate_system"] = u.coordinate_system;
  if (is_latitude_longitude(u, u.coord_1, u.coord_2)) {
    o["lat_deg"] = u.coord_1 / double{kMasPerDegree};
    o["lon_deg"] = u.coord_2 / double{kMasPerDegree};
    o["height_m"] = u.coord_3 / 100.0;
  } else {
    o["coord_1"] = u.coord_1 / 100.0;
    o["coord_2"] = u.coord_2 / 100.0;
    o["coord_3"] = u.coord_3 / 100.0;
  }
  o["height_msl_m"] = u.lu_height_msl / 100.0;
  o["velocity_m_s"] = u.lu_speed / 100.0;
  o["heading_deg"] = u.lu_heading / 10.0;
  o["dop"] = u.lu_dop / 10.0;
  o["dop_type"] = u.lu_dop_type != 0 ? "HDOP" : "PDOP";
  o["no_vis_sat"] = u.lu_visible;
  o["no_tracked"] = u.lu_tracked;
  o["status"] = u.lu_status;
  o["status_word"] = u.lu_status_word;
  JsonObject list = JsonObject::array();
  for (const LinkUnitChannel& c : u.lu_channels) list.push_back(channel_json(c));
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
  if (event_is_geodetic(u)) {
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

// The payload bytes of a whole frame (from offset 4 up to the checksum), lower-case hex.
void put_payload(JsonObject& o, Frame frame) {
  std::string hex;
  constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 4; i + 3 < frame.size(); ++i) {
    hex.push_back(kDigits[frame[i] >> 4]);
    hex.push_back(kDigits[frame[i] & 0x0F]);
  }
  o["payload"] = std::move(hex);
}

void put_dop_threshold(JsonObject& o, const ReceiverSettings& s) {
  o["dop_threshold"] = decimals(s.dop_threshold, 1);
  o["dop_threshold_kind"] = s.dop_threshold_kind;
}

void put_datum(JsonObject& o, const ReceiverSettings& s) {
  o["datum_number"] = s.datum_number;
  o["datum_sma_m"] = s.datum_sma;
  o["datum_inv_flattening"] = s.datum_inv_flattening;
  o["datum_dx_m"] = s.datum_dx;
  o["datum_dy_m"] = s.datum_dy;
  o["datum_dz_m"] = s.datum_dz;
}

void put_dop_table(JsonObject& o, const DopTable& t, int places) {
  put_dop_code(o, t.dop_code);
  o["valid_count"] = t.valid_count;
  o["selection"] = t.selection;
  o["combinations"] = combinations_json(t.combinations, places);
}

}  // namespace

// The JSON of each decoder column name of link/messages.def: a decoder stores one
// record of the model, and the object of its message reads that record.
namespace json {

// The parameter answers: the setting or settings each one carries.
void time_answer(JsonObject& o, Frame, const Model& m) {
  o["hour"] = m.position.hour;
  o["minutes"] = m.position.minutes;
  o["seconds"] = m.position.seconds;
}
void gmt_correction(JsonObject& o, Frame, const Model& m) {
  o["gmt_hours"] = m.settings.gmt_hours;
  o["gmt_minutes"] = m.settings.gmt_minutes;
}
void date_answer(JsonObject& o, Frame, const Model& m) {
  o["month"] = m.position.month;
  o["day"] = m.position.day;
  o["year"] = m.position.year;
}
void latitude_answer(JsonObject& o, Frame, const Model& m) {
  o["lat_deg"] = degrees(m.position.latitude);
}
void longitude_answer(JsonObject& o, Frame, const Model& m) {
  o["lon_deg"] = degrees(m.position.longitude);
}
void height_answer(JsonObject& o, Frame, const Model& m) {
  o["height_m"] = decimals(m.position.height, 2);
}
void mask_angle(JsonObject& o, Frame, const Model& m) {
  o["mask_angle_deg"] = m.settings.mask_angle;
}
void select_mode(JsonObject& o, Frame, const Model& m) {
  o["select_mode"] = m.settings.select_mode;
}
void manual_select(JsonObject& o, Frame, const Model& m) {
  o["manual_select"] = m.settings.manual_select;
}
void dop_type(JsonObject& o, Frame, const Model& m) {
  put_dop_code(o, m.settings.dop_type_setting);
}
void dop_hysteresis(JsonObject& o, Frame, const Model& m) {
  o["dop_hysteresis"] = decimals(m.settings.dop_hysteresis, 1);
}
void dop_threshold_3d_to_2d(JsonObject& o, Frame, const Model& m) {
  put_dop_threshold(o, m.settings);
}
void ignore_list(JsonObject& o, Frame, const Model& m) {
  std::vector<int> ignored;
  for (int svid = 1; svid <= 32; ++svid) {
    if (m.settings.ignore_flags[static_cast<size_t>(svid)] != 0) ignored.push_back(svid);
  }
  o["ignored_svids"] = ignored;
}
void almanac_update(JsonObject& o, Frame, const Model& m) {
  o["almanac_update"] = m.settings.almanac_update;
}
void datum(JsonObject& o, Frame, const Model& m) {
  put_datum(o, m.settings);
}
void user_datum(JsonObject& o, Frame, const Model& m) {
  put_datum(o, m.settings);
}
void ionospheric_correction(JsonObject& o, Frame, const Model& m) {
  o["ionospheric_correction"] = m.settings.ionospheric_correction;
}
void fix_type(JsonObject& o, Frame, const Model& m) {
  o["fix_type"] = m.settings.fix_type;
}
void position_hold_position(JsonObject& o, Frame, const Model& m) {
  const ReceiverSettings& s = m.settings;
  o["hold_lat_deg"] = degrees(s.hold_latitude);
  o["hold_lon_deg"] = degrees(s.hold_longitude);
  o["hold_height_m"] = decimals(s.hold_height, 2);
  o["hold_height_type"] = s.hold_height_type;
}
void position_hold(JsonObject& o, Frame, const Model& m) {
  o["position_hold"] = m.settings.position_hold;
}
void altitude_hold_height(JsonObject& o, Frame, const Model& m) {
  o["altitude_hold_height_m"] = decimals(m.settings.altitude_hold_height, 2);
  o["altitude_hold_height_type"] = m.settings.altitude_hold_height_type;
}
void altitude_hold(JsonObject& o, Frame, const Model& m) {
  o["altitude_hold"] = m.settings.altitude_hold;
}
void utc_correction(JsonObject& o, Frame, const Model& m) {
  o["utc_correction"] = m.settings.utc_correction;
}
void epoch_offset(JsonObject& o, Frame, const Model& m) {
  o["epoch_offset"] = m.settings.epoch_offset;
}
void pps_offset(JsonObject& o, Frame, const Model& m) {
  o["pps_offset_ns"] = m.settings.pps_offset;
}
void pps_delay(JsonObject& o, Frame, const Model& m) {
  o["pps_delay_ns"] = m.settings.pps_delay;
}
void ephemeris_hold(JsonObject& o, Frame, const Model& m) {
  o["ephemeris_hold"] = m.settings.ephemeris_hold;
}
void application_type(JsonObject& o, Frame, const Model& m) {
  o["application_type"] = m.settings.application_type;
}
void dop_threshold_2d_to_0d(JsonObject& o, Frame, const Model& m) {
  put_dop_threshold(o, m.settings);
}
void delay_thresholds(JsonObject& o, Frame, const Model& m) {
  o["fix_delay_threshold"] = m.settings.fix_delay_threshold;
  o["correction_delay_threshold"] = m.settings.correction_delay_threshold;
}
void output_alignment(JsonObject& o, Frame, const Model& m) {
  o["output_alignment"] = m.settings.output_alignment;
}
void high_res_mask(JsonObject& o, Frame, const Model& m) {
  o["high_res_mask_deg"] = decimals(m.settings.high_res_mask, 1);
}
void raim_isolation(JsonObject& o, Frame, const Model& m) {
  o["raim_isolation"] = m.settings.raim_isolation;
}
void flight_phase(JsonObject& o, Frame, const Model& m) {
  o["flight_phase"] = m.settings.flight_phase;
}
void raim_alarm_limit(JsonObject& o, Frame, const Model& m) {
  o["raim_alarm_limit"] = decimals(m.settings.raim_alarm_limit, 1);
}
void differential_timeout(JsonObject& o, Frame, const Model& m) {
  o["differential_timeout"] = m.settings.differential_timeout;
}

// The receiver's data messages, in their six- and eight-channel forms.
void position_6(JsonObject& o, Frame, const Model& m) {
  put_position(o, m.position, 6);
}
void position_8(JsonObject& o, Frame, const Model& m) {
  put_position(o, m.position, 8);
}
void visible_satellites(JsonObject& o, Frame, const Model& m) {
  o["satellites"] = satellites_json(m.visibility.satellites, m.visibility.count);
}
void dop_table_6(JsonObject& o, Frame, const Model& m) {
  put_dop_table(o, m.dop_table, 6);
}
void dop_table_8(JsonObject& o, Frame, const Model& m) {
  put_dop_table(o, m.dop_table, 8);
}
void range_data_6(JsonObject& o, Frame, const Model& m) {
  put_range(o, m.range, m.position, 6);
}
void range_data_8(JsonObject& o, Frame, const Model& m) {
  put_range(o, m.range, m.position, 8);
}
void leap_second(JsonObject& o, Frame, const Model& m) {
  o["leap_code"] = m.leap_second.leap_code;
}
void extended_solution_6(JsonObject& o, Frame, const Model& m) {
  put_extended(o, m.extended, m.position, 6);
}
void extended_solution_8(JsonObject& o, Frame, const Model& m) {
  put_extended(o, m.extended, m.position, 8);
}
void selection_6(JsonObject& o, Frame, const Model& m) {
  put_selection(o, m.selection, 6);
}
void selection_8(JsonObject& o, Frame, const Model& m) {
  put_selection(o, m.selection, 8);
}
void corrections(JsonObject& o, Frame, const Model& m) {
  put_corrections(o, m.corrections);
}
void event_report(JsonObject& o, Frame, const Model& m) {
  put_event(o, m.link_unit);
}
void full_solution(JsonObject& o, Frame, const Model& m) {  // Rw
  put_unit_solution(o, m.link_unit);
}

// The rows that store nothing, and the messages without named fields of their own yet:
// the payload in hex.
#define RX_PAYLOAD_JSON(name)                           \
  void name(JsonObject& o, Frame frame, const Model&) { \
    put_payload(o, frame);                              \
  }
RX_PAYLOAD_JSON(none)
RX_PAYLOAD_JSON(almanac_status)
RX_PAYLOAD_JSON(subframe)
RX_PAYLOAD_JSON(ephemeris)
RX_PAYLOAD_JSON(self_test)
RX_PAYLOAD_JSON(receiver_mode)
RX_PAYLOAD_JSON(almanac_subframe_received)
RX_PAYLOAD_JSON(identification)
RX_PAYLOAD_JSON(beacon_status)
RX_PAYLOAD_JSON(beacon_answer)
RX_PAYLOAD_JSON(requested_position)
RX_PAYLOAD_JSON(requested_extended_position)
RX_PAYLOAD_JSON(mail)
RX_PAYLOAD_JSON(unit_id)
RX_PAYLOAD_JSON(diff_correction)
RX_PAYLOAD_JSON(link_alarm)
RX_PAYLOAD_JSON(differential_input)
RX_PAYLOAD_JSON(software_version)
RX_PAYLOAD_JSON(control_port)
RX_PAYLOAD_JSON(port_config)
RX_PAYLOAD_JSON(radio_delay)
RX_PAYLOAD_JSON(transmit_channel)
RX_PAYLOAD_JSON(coordinate_system)
RX_PAYLOAD_JSON(reference_point)
RX_PAYLOAD_JSON(event_input)
RX_PAYLOAD_JSON(event_output)
RX_PAYLOAD_JSON(control_output)
RX_PAYLOAD_JSON(output_format)
RX_PAYLOAD_JSON(nmea_formats)
RX_PAYLOAD_JSON(diff_output)
RX_PAYLOAD_JSON(range_output)
RX_PAYLOAD_JSON(seop_format)
RX_PAYLOAD_JSON(saop_format)
RX_PAYLOAD_JSON(position_answer)
RX_PAYLOAD_JSON(extended_position_answer)
RX_PAYLOAD_JSON(link_unit_self_test)
RX_PAYLOAD_JSON(height_reference)
RX_PAYLOAD_JSON(utm_zone)
RX_PAYLOAD_JSON(state_plane_zone)
RX_PAYLOAD_JSON(antenna_height)
RX_PAYLOAD_JSON(magnetic_variance)
RX_PAYLOAD_JSON(call_sign)
RX_PAYLOAD_JSON(call_sign_transmittal)
RX_PAYLOAD_JSON(factory_test)
RX_PAYLOAD_JSON(satellite_offset)
RX_PAYLOAD_JSON(channel_logic_1)
RX_PAYLOAD_JSON(channel_logic_2)
RX_PAYLOAD_JSON(waypoint)
RX_PAYLOAD_JSON(leg)
RX_PAYLOAD_JSON(deleted_waypoint)
RX_PAYLOAD_JSON(route_waypoint)
RX_PAYLOAD_JSON(inserted_waypoint)
RX_PAYLOAD_JSON(route)
RX_PAYLOAD_JSON(deleted_route)
RX_PAYLOAD_JSON(library_status)
RX_PAYLOAD_JSON(full_navigation)
RX_PAYLOAD_JSON(navigation)
#undef RX_PAYLOAD_JSON

}  // namespace json

namespace {

using Encoder = void (*)(JsonObject&, Frame, const Model&);

constexpr std::array<Encoder, kMessageCount> kEncoders = {
#define RX_MESSAGE(id, total_length, editions, decoder_name, ...) &json::decoder_name,
#include "link/messages.def"
#undef RX_MESSAGE
};

}  // namespace

bool format_iso8601(char* out, unsigned year, unsigned month, unsigned day, unsigned hour,
                    unsigned minute, double seconds) {
  out[0] = '\0';
  const std::optional<UtcTime> time = valid_utc_time(year, month, day, hour, minute, seconds);
  if (!time) return false;
  char text[kUtcTextSize];
  format_utc_time(*time, text);
  std::memcpy(out, text, sizeof text);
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
  if (index < 0 || index >= kMessageCount) {
    json::none(o, frame.first(0), model);
    return o;
  }
  o["id"] = std::string(kFullMessageTable[static_cast<size_t>(index)].id, 2);
  // Only the message's own bytes, whatever follows it in the buffer.
  const size_t total = static_cast<size_t>(MessageTable::total_length(index));
  kEncoders[static_cast<size_t>(index)](o, frame.first(std::min(frame.size(), total)), model);
  return o;
}

}  // namespace rx
