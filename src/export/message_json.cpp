/*
 * Turns one received message into a JSON object. The message arrives as an index into the message
 * table, its frame bytes and a Model in which that message has already been decoded.
 * write_object() opens the object, writes the two-character id and calls the encoder that
 * kEncoders holds at that index; the encoders mostly read the Model, and a few read the frame
 * itself. Because messages share Model records, the object must be written before another message
 * is decoded over them. The functions at the end differ in whether the writer is cleared first and
 * in the form they return.
 */
#include "export/message_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "conversions/utc_time.h"
#include "link/message_table.h"
#include "model/state_plane_zones.h"

namespace rx {

namespace {

// A whole frame, "@@" first, exactly as long as its message.
using Frame = std::span<const uint8_t>;

// Latitudes and longitudes travel in milliarcseconds: the degrees of that count, so that
// the value matches the logs' lat(ms) column.
double degrees(double radians) {
  // The angle goes through the same milliarcsecond count as mas_degrees(), so a position held in
  // radians and one held as a count come out in the same steps.
  return static_cast<double>(radians_to_mas(radians)) / double{kMasPerDegree};
}
double mas_degrees(int32_t mas) {
  // The divisor is made a double, so the fraction survives the division of a whole count. With
  // 3,600,000 milliarcseconds to a degree, 162,000,000 gives 45.0 and -1,800,000 gives -0.5.
  return mas / double{kMasPerDegree};
}

// A value scaled from a count on the wire, rounded to the count's decimals, so that
// 40134 cm reads 401.34 and not the long expansion of the nearest binary value.
double decimals(double value, int places) {
  // The table is indexed by the number of decimals, so places must be 0 to 4; nothing checks it.
  // The callers here pass 1 or 2.
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  const double scale = kScale[places];
  // Scaling, rounding to a whole number and scaling back gives the double nearest to the short
  // decimal: 401.3399999 with two places becomes 40134, then 401.34. Halves round away from zero,
  // so negative values mirror positive ones.
  return std::round(value * scale) / scale;
}
double hundredths(int64_t count) {
  // A whole count divided once by 100.0 is already the double nearest to its decimal value, so no
  // rounding step is needed as in decimals(). The 64-bit parameter takes signed and unsigned
  // 32-bit counts without changing their value.
  return count / 100.0;
}

// An enumeration as the pages name it, and its number: the text only for a number that
// has one.
template <size_t N>
void put_enum(JsonWriter& w, JsonKey text_key, JsonKey code_key, const char* const (&texts)[N],
              unsigned code) {
  // N is the length of the table passed in, so the bound follows the table when entries are added.
  // With the seven coordinate systems, code 6 writes text and number, while code 7 writes the
  // number alone and the text key is absent.
  if (code < N) w.field(text_key, texts[code]);
  w.field(code_key, code);
}

constexpr const char* kDisabledEnabled[] = {"disabled", "enabled"};
// Settings where every non-zero value means enabled.
void put_switch(JsonWriter& w, JsonKey text_key, JsonKey code_key, unsigned code) {
  // Differs from put_enum() for codes above 1: a 2 reads "enabled" here, where put_enum() with the
  // same table would leave the text out. The number below keeps the value as received.
  w.field(text_key, kDisabledEnabled[code != 0 ? 1 : 0]);
  w.field(code_key, code);
}

// A text field as received: up to its first NUL (or CR, where the field ends there),
// without the blanks that pad it.
template <size_t N>
std::string_view stored_text(const std::array<char, N>& text, bool ends_at_cr = false) {
  // The first loop finds the end of the text and the second drops blanks before it, so "AB"
  // followed by two blanks and a NUL measures 4, then 2. Leading blanks stay. A field with no NUL
  // may use all N characters, and a field of blanks gives an empty text.
  size_t size = 0;
  while (size < N && text[size] != '\0' && !(ends_at_cr && text[size] == '\r')) ++size;
  while (size > 0 && text[size - 1] == ' ') --size;
  // The view points into the caller's array and copies nothing, so the array must outlive every
  // use of the result.
  return {text.data(), size};
}

// One channel of a position: its satellite, mode, signal strength and status.
void put_channel(JsonWriter& w, unsigned svid, unsigned mode, unsigned sig_str, unsigned status) {
  // Writes one array element, so the caller must have opened the "channels" array. Both the
  // receiver's position and the link unit's solution use it, which keeps the channel keys the same
  // in the two messages.
  w.begin_object();
  w.field("svid", svid);
  w.field("ch_mode", mode);
  w.field("sig_str", sig_str);
  w.field("ch_stat", status);
  w.end_object();
}

// Serves the six- and eight-channel position messages; channels must not exceed the length of
// p.channels, because the loop does not check it.
void put_position(JsonWriter& w, const PositionStatus& p, int channels) {
  char time[kIsoTimeSize];
  // A date or time that does not exist leaves the "time" key out altogether; the rest of the
  // position is still written. Readers must therefore treat the key as optional.
  if (format_iso8601(time, p.year, p.month, p.day, p.hour, p.minutes, p.seconds)) {
    w.field("time", time);
  }
  w.field("lat_deg", degrees(p.latitude));
  w.field("lon_deg", degrees(p.longitude));
  w.field("height_m", decimals(p.height, 2));
  w.field("height_msl_m", decimals(p.height_msl, 2));
  w.field("north_m", decimals(p.north, 2));
  w.field("east_m", decimals(p.east, 2));
  w.field("vertical_m", decimals(p.vertical, 2));
  w.field("velocity_m_s", decimals(p.velocity, 2));
  w.field("heading_deg", decimals(p.heading, 1));
  w.field("dop", decimals(p.dop, 1));
  // Any non-zero type counts as HDOP, and the number itself is not written.
  w.field("dop_type", p.dop_type != 0 ? "HDOP" : "PDOP");
  w.field("no_vis_sat", p.no_vis_sat);
  w.field("no_tracked", p.no_tracked);
  w.field("rcvr_status", p.rcvr_status);
  w.key("channels");
  w.begin_array();
  for (int k = 0; k < channels; ++k) {
    const ChannelStatus& c = p.channels[static_cast<size_t>(k)];
    put_channel(w, c.svid, c.ch_mode, c.sig_str, c.ch_stat);
  }
  w.end_array();
}

// The position in this table is the code the unit sends, so the order is part of the protocol and
// entries can only be added at the end.
constexpr const char* kCoordinateSystems[] = {
    "geodetic", "local meters", "local feet", "UTM", "SPCS27(NAD27)", "ECEF", "SPCS83(NAD83)",
};
// These are positions in the table above, "local feet" at 2 and "ECEF" at 5, and must stay in step
// with it.
constexpr uint8_t kLocalFeet = 2, kEcef = 5;

// A position of the link unit in its coordinate system: latitude and longitude in
// degrees; northing and easting, or X and Y, in the system's unit, and the height (or Z)
// under one name whatever the system. The counts are hundredths of metres, or of feet in
// the local-feet and state-plane systems. Geodetic counts outside the latitude and
// longitude ranges, and a system the unit has not named, give the counts themselves.
void put_unit_coordinates(JsonWriter& w, const LinkUnitState& u, int32_t c1, int32_t c2,
                          int32_t c3) {
  // The branches are tried in order and the keys depend on the one taken, so a reader has to look
  // at which keys are present, or at the coordinate system written beside them.
  const uint8_t system = u.coordinate_system;
  if (is_latitude_longitude(u, c1, c2)) {
    // For geodetic positions the first two counts are milliarcseconds while the third is still
    // hundredths of a metre: 162,000,000, -1,800,000 and 12,345 give 45.0, -0.5 and 123.45.
    w.field("lat_deg", mas_degrees(c1));
    w.field("lon_deg", mas_degrees(c2));
    w.field("height_m", hundredths(c3));
  } else if (system == kEcef) {
    w.field("x_m", hundredths(c1));
    w.field("y_m", hundredths(c2));
    w.field("z_m", hundredths(c3));
  } else if (system == kLocalFeet || system == kStatePlaneNad27 || system == kStatePlaneNad83) {
    // Same counts as in the metric branch, but the keys end in _ft; the values are not converted
    // to metres.
    w.field("northing_ft", hundredths(c1));
    w.field("easting_ft", hundredths(c2));
    w.field("height_ft", hundredths(c3));
  } else if (system != 0 && system < std::size(kCoordinateSystems)) {
    // The test for zero keeps geodetic counts that failed the range check out of this branch.
    // Without it they would be written as northing and easting in metres instead of going on to
    // the raw counts below.
    w.field("northing_m", hundredths(c1));
    w.field("easting_m", hundredths(c2));
    w.field("height_m", hundredths(c3));
  } else {
    // Reached by geodetic counts out of range and by codes past the end of the table, 7 and up.
    // The unit of the counts is not known here, so they are written without scaling and under keys
    // that name no unit.
    w.field("coord_1", c1);
    w.field("coord_2", c2);
    w.field("coord_3", c3);
  }
}

// A zone: the state-plane zone's name in the state-plane systems, and its number always
// (the UTM zone is only a number).
void put_zone(JsonWriter& w, JsonKey text_key, JsonKey code_key, uint8_t system, uint8_t zone) {
  // A null result means there is no name for this pair of system and zone; the text key is then
  // left out and the number stands alone.
  const char* name = state_plane_zone_name(system, zone);
  if (name != nullptr) w.field(text_key, name);
  w.field(code_key, zone);
}

void put_coordinate_system(JsonWriter& w, const LinkUnitState& u) {
  // Each message that carries unit coordinates calls this before put_unit_coordinates(), so the
  // reader meets the system first and the coordinates that depend on it after.
  put_enum(w, "coordinate_system", "coordinate_system_code", kCoordinateSystems,
           u.coordinate_system);
}

// The link unit's one-second solution (Rw), its coordinates as the unit's system gives
// them.
void put_unit_solution(JsonWriter& w, const LinkUnitState& u) {
  char time[kIsoTimeSize];
  // The seconds are put together from a whole part and a count of nanoseconds: 12 and 500,000,000
  // give 12.5.
  if (format_iso8601(time, u.lu_year, u.lu_month, u.lu_day, u.lu_hour, u.lu_minute,
                     u.lu_second + u.lu_fraction / 1e9)) {
    w.field("time", time);
  }
  put_coordinate_system(w, u);
  put_unit_coordinates(w, u, u.coord_1, u.coord_2, u.coord_3);
  // The counts of the link unit are scaled by a single division, as in hundredths(): speed 1234
  // gives 12.34 m/s and heading 2755 gives 275.5 degrees.
  w.field("height_msl_m", u.lu_height_msl / 100.0);
  w.field("velocity_m_s", u.lu_speed / 100.0);
  w.field("heading_deg", u.lu_heading / 10.0);
  w.field("dop", u.lu_dop / 10.0);
  w.field("dop_type", u.lu_dop_type != 0 ? "HDOP" : "PDOP");
  w.field("no_vis_sat", u.lu_visible);
  w.field("no_tracked", u.lu_tracked);
  w.field("status", u.lu_status);
  w.field("status_word", u.lu_status_word);
  w.key("channels");
  w.begin_array();
  // Goes over all channels the record holds, with no channel count as in put_position(), so
  // channels without a satellite appear too.
  for (const LinkUnitChannel& c : u.lu_channels)
    put_channel(w, c.svid, c.mode, c.sig_str, c.status);
  w.end_array();
}

void put_satellites(JsonWriter& w, const std::array<VisibleSatellite, 12>& list, uint8_t count) {
  w.key("satellites");
  w.begin_array();
  // Both limits are needed. The count comes from the message and may be larger than the twelve
  // slots: 15 writes twelve entries, 5 writes five and 0 an empty array.
  for (size_t i = 0; i < list.size() && i < count; ++i) {
    const VisibleSatellite& s = list[i];
    w.begin_object();
    w.field("svid", s.svid);
    w.field("doppler_hz", s.doppler);
    w.field("elevation_deg", s.elevation);
    w.field("azimuth_deg", s.azimuth);
    w.field("health", s.health);
    w.end_object();
  }
  w.end_array();
}

// places is the number of satellites in a combination, 6 or 8 by message, and must not exceed the
// length of svids. All nine combinations are written, whether or not the message filled them; in a
// DOP table, valid_count is written alongside.
void put_combinations(JsonWriter& w, const std::array<DopCombination, 9>& list, int places) {
  w.key("combinations");
  w.begin_array();
  for (const DopCombination& c : list) {
    w.begin_object();
    w.key("svids");
    w.begin_array();
    for (int k = 0; k < places; ++k) w.value(c.svids[static_cast<size_t>(k)]);
    w.end_array();
    // The DOP is held in tenths: 23 gives 2.3.
    w.field("dop", c.xdop / 10.0);
    w.end_object();
  }
  w.end_array();
}

void put_dop_code(JsonWriter& w, uint16_t code) {
  // Unlike put_enum(), this writes one key or the other: the name when the code has one, otherwise
  // the number. A reader who finds no dop_type has to look for dop_code.
  const char* name = dop_code_name(code);
  if (name != nullptr) {
    w.field("dop_type", name);
  } else {
    w.field("dop_code", code);
  }
}

// Joins two records by channel number: the range mode comes from RangeData, while the satellite
// and its measurements come from the channels of PositionStatus. Both must hold data of the same
// message, or entry k mixes two epochs.
void put_range(JsonWriter& w, const RangeData& range, const PositionStatus& p, int channels) {
  w.field("local_time_s", range.local_time);
  w.key("channels");
  w.begin_array();
  for (int k = 0; k < channels; ++k) {
    const ChannelStatus& c = p.channels[static_cast<size_t>(k)];
    w.begin_object();
    w.field("svid", c.svid);
    w.field("range_mode", range.range_mode[static_cast<size_t>(k)]);
    w.field("transmit_time_s", c.transmit_time);
    // The phase is a count of 1/65536 cycle, so 98,304 gives 1.5 cycles. Division by a power of
    // two is exact and needs no rounding.
    w.field("icp_cycles", c.icp / 65536.0);
    w.field("raw_code_phase", c.raw_code_phase);
    w.field("code_disc", c.code_disc);
    w.end_object();
  }
  w.end_array();
}

// The user range errors sit in the position's channels, not in ExtendedSolution, hence the second
// record. The channels argument limits that list alone; the a_inv list is written in full for both
// message forms.
void put_extended(JsonWriter& w, const ExtendedSolution& x, const PositionStatus& p, int channels) {
  w.field("gdop", decimals(x.gdop, 1));
  w.field("pdop", decimals(x.pdop, 1));
  w.field("hdop", decimals(x.hdop, 1));
  w.field("vdop", decimals(x.vdop, 1));
  w.field("tdop", decimals(x.tdop, 1));
  w.field("magvar_deg", decimals(x.magvar, 1));
  w.field("v_north_m_s", decimals(x.v_north, 1));
  w.field("v_east_m_s", decimals(x.v_east, 1));
  w.field("v_up_m_s", decimals(x.v_up, 1));
  w.field("aodd_s", decimals(x.aodd, 1));
  w.field("ecef_x_m", decimals(x.ecef_x, 2));
  w.field("ecef_y_m", decimals(x.ecef_y, 2));
  w.field("ecef_z_m", decimals(x.ecef_z, 2));
  w.key("ure");
  w.begin_array();
  for (int k = 0; k < channels; ++k) w.value(p.channels[static_cast<size_t>(k)].ure);
  w.end_array();
  w.key("a_inv");
  w.begin_array();
  for (double a : x.a_inv) w.value(decimals(a, 1));
  w.end_array();
  w.field("clock_bias_m", decimals(x.clock_bias, 1));
  w.field("offset_m_s", decimals(x.offset, 1));
}

void put_corrections(JsonWriter& w, const CorrectionTable& t) {
  w.field("time_reference_s", t.time_reference);
  w.field("second_part", t.second_part);
  w.key("entries");
  w.begin_array();
  // Writes every entry of the table, filled or not, so the position in the array is the position
  // in the table.
  for (const CorrectionEntry& e : t.entries) {
    w.begin_object();
    w.field("svid", e.svid);
    w.field("prc_m", e.prc);
    w.field("prrc_m_s", e.prrc);
    w.field("iode", e.iode);
    w.end_object();
  }
  w.end_array();
}

// A time given to the minute (the alert planning block, waypoint and route stamps):
// "YYYY-MM-DDThh:mmZ" of a time that exists, as the other times are judged.
void put_minute_time(JsonWriter& w, unsigned year, unsigned month, unsigned day, unsigned hour,
                     unsigned minute) {
  // The seconds are given as 0.0 because the stamp has none. A stamp that does not exist, such as
  // the zeros of a date that was never set, writes no "time" key at all.
  const std::optional<UtcTime> time = valid_utc_time(year, month, day, hour, minute, 0.0);
  if (!time) return;
  char text[kUtcTextSize];
  format_utc_time(*time, text);
  // "YYYY-MM-DDThh:mm" and the zone.
  constexpr size_t kToTheMinute = 16;
  // The full text goes on with seconds after the first 16 characters. The character at index 16,
  // the colon before the seconds, is overwritten with the zone letter, and the view of 17
  // characters leaves the rest behind.
  text[kToTheMinute] = 'Z';
  w.field("time", std::string_view(text, kToTheMinute + 1));
}

void put_selection(JsonWriter& w, const SatelliteSelectionInfo& s, int places) {
  // The time here is when the planning applies, given to the minute. places again sets the
  // satellites per combination and has no bearing on the satellite list, which follows s.count.
  put_minute_time(w, s.year, s.month, s.day, s.hour, s.minutes);
  put_satellites(w, s.satellites, s.count);
  put_dop_code(w, s.dop_code);
  put_combinations(w, s.combinations, places);
}

void put_event(JsonWriter& w, const LinkUnitState& u) {
  char time[kIsoTimeSize];
  // The milliseconds are added as a fraction of the second: 7 and 250 give 7.25.
  if (format_iso8601(time, u.event_year, u.event_month, u.event_day, u.event_hour, u.event_minute,
                     u.event_second + u.event_millisecond / 1000.0)) {
    w.field("time", time);
  }
  put_coordinate_system(w, u);
  put_unit_coordinates(w, u, u.event_coord_1, u.event_coord_2, u.event_coord_3);
  // The zone is named by the coordinate system in force, the same one that decided the keys of the
  // coordinates above, so the two agree.
  put_zone(w, "event_zone", "event_zone_code", u.coordinate_system, u.event_zone);
}

// The payload bytes of a whole frame (from offset 4 up to the checksum), lower-case hex.
void put_payload(JsonWriter& w, Frame frame) {
  // The array is left uninitialised and holds two digits for each of up to 512 payload bytes; the
  // view at the end covers the digits written and nothing more.
  constexpr char kDigits[] = "0123456789abcdef";
  // Written as one text value without an escape: hex digits need none.
  std::array<char, 2 * 512> hex;
  size_t size = 0;
  // The last three bytes are the checksum, CR and LF. Writing the limit as i + 3 < size avoids
  // subtracting from an unsigned size, which would wrap on a short frame. A 10-byte frame gives
  // bytes 4, 5 and 6; a frame of 7 bytes or fewer gives an empty text. Bytes beyond 512 are cut
  // off.
  for (size_t i = 4; i + 3 < frame.size() && size + 2 <= hex.size(); ++i) {
    // High half first, so the byte 0xA5 becomes "a5" and the text reads in the order of the wire.
    hex[size++] = kDigits[frame[i] >> 4];
    hex[size++] = kDigits[frame[i] & 0x0F];
  }
  w.field("payload", std::string_view(hex.data(), size));
}

void put_dop_threshold(JsonWriter& w, const ReceiverSettings& s) {
  w.field("dop_threshold", decimals(s.dop_threshold, 1));
  w.field("dop_threshold_kind", s.dop_threshold_kind);
}

void put_datum(JsonWriter& w, const ReceiverSettings& s) {
  // Shared by datum() and user_datum(), which report the same settings under different message
  // ids.
  w.field("datum_number", s.datum_number);
  w.field("datum_sma_m", s.datum_sma);
  w.field("datum_inv_flattening", s.datum_inv_flattening);
  w.field("datum_dx_m", s.datum_dx);
  w.field("datum_dy_m", s.datum_dy);
  w.field("datum_dz_m", s.datum_dz);
}

void put_dop_table(JsonWriter& w, const DopTable& t, int places) {
  put_dop_code(w, t.dop_code);
  w.field("valid_count", t.valid_count);
  w.field("selection", t.selection);
  put_combinations(w, t.combinations, places);
}

// One almanac summary: its SVIDs as a list.
void put_almanac_summary(JsonWriter& w, JsonKey key, const AlmanacSummary& s) {
  w.key(key);
  w.begin_object();
  w.field("valid", s.valid);
  w.field("wna", s.wna);
  // The time of applicability is held in units of 4096 seconds: 147 gives 602,112 s.
  w.field("toa_s", s.toa * 4096u);
  w.field("sat_count", s.sat_count);
  w.key("svids");
  w.begin_array();
  // The flags are indexed by SVID, and slot 0 stands for no satellite, so the list starts at 1.
  // The array holds the numbers whose flag is set, not the flags.
  for (size_t svid = 1; svid < s.in_almanac.size(); ++svid) {
    if (s.in_almanac[svid] != 0) w.value(svid);
  }
  w.end_array();
  w.end_object();
}

// 24-bit data words, first word first, as numbers.
void put_data_words(JsonWriter& w, std::span<const uint8_t> bytes) {
  w.key("words");
  w.begin_array();
  // Steps by whole words, so bytes left over at the end that do not fill a word are ignored, and
  // an empty span gives an empty array.
  for (size_t i = 0; i + kDataWordBytes <= bytes.size(); i += kDataWordBytes) {
    // The first byte is the most significant: 0x12, 0x34, 0x56 give 0x123456, which appears in the
    // JSON as 1193046. The casts to 32 bits come before the shifts, so the result is unsigned
    // throughout.
    w.value((uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
  }
  w.end_array();
}

// A name block of the waypoint library: its number and its name.
void put_name_block(JsonWriter& w, JsonKey number_key, JsonKey name_key, uint16_t number,
                    const StoredName& name) {
  w.field(number_key, number);
  w.field(name_key, stored_text(name));
}

constexpr const char* kHeightTypes[] = {"GPS", "MSL"};
unsigned height_type_code(uint8_t type) {
  // Folds every non-zero type to 1, so put_enum() finds a text for it. The code written to the
  // JSON is then 0 or 1 too, not the byte as received.
  return type != 0 ? 1u : 0u;
}

// The self-test word: a set bit is a failed check.
void put_self_test(JsonWriter& w, const SelfTestResult& t) {
  w.field("result_word", t.result_word);
  // Derived from the word beside it: 0 gives true, and a single set bit is enough for false.
  w.field("passed", t.result_word == 0);
}

// The state and mode tables are shared by both channel logic messages, so a change to a text shows
// in both. Codes past the end are written as numbers alone.
constexpr const char* kLogicStates[] = {"null", "search", "reacquire", "track"};
constexpr const char* kLogicModes[] = {"S1", "S2", "S3", "R1", "R2", "R3"};

void put_logic_common(JsonWriter& w, const ChannelControlLogic& l) {
  static constexpr const char* kApplications[] = {"air", "handheld", "land", "marine", "static"};
  static constexpr const char* kSelectLogic[] = {"automatic", "manual", "highest elevation"};
  static constexpr const char* kNoYes[] = {"no", "yes"};
  // Here 0 means enabled, the reverse of kDisabledEnabled, so the two tables cannot be exchanged.
  static constexpr const char* kSearch[] = {"enabled", "disabled"};
  // Writes the part the two channel logic messages have in common; the caller adds its own
  // "channels" array after it.
  put_enum(w, "application", "application_code", kApplications, l.application);
  put_enum(w, "select_logic", "select_logic_code", kSelectLogic, l.select_logic);
  w.key("velocity_m_s");
  w.begin_array();
  for (int16_t v : l.velocity) w.value(v);
  w.end_array();
  w.field("osc_estimate_hz", l.osc_estimate);
  put_enum(w, "osc_recalc", "osc_recalc_code", kNoYes, l.osc_recalc);
  put_enum(w, "ph1_search", "ph1_search_code", kSearch, l.ph1_search);
}

// The link unit's per-port settings: one object per port, A to D.
constexpr char kPortNames[][2] = {"A", "B", "C", "D"};

constexpr const char* kDiffFormats[] = {"none", "RTCM-104", "Dravolex", "ASCII"};
constexpr const char* kPolled[] = {"polled", "continuous"};

void put_polled_ports(JsonWriter& w, JsonKey key, JsonKey code_key,
                      const std::array<uint8_t, 4>& formats) {
  w.key("ports");
  w.begin_array();
  for (size_t port = 0; port < formats.size(); ++port) {
    w.begin_object();
    // Each entry of kPortNames is a letter with its NUL, so it can be passed as text. There are
    // four, which limits every per-port array indexed along with it.
    w.field("port", kPortNames[port]);
    put_enum(w, key, code_key, kPolled, formats[port]);
    w.end_object();
  }
  w.end_array();
}

// Pa and Rx: a position with its zone, status and quality.
void put_position_quality(JsonWriter& w, uint8_t quality) {
  static constexpr const char* kAges[] = {"up to 10 s", "10 to 30 s", "30 to 60 s", "over 60 s"};
  // Takes one byte apart: bit 7 differential, bit 6 age over the maximum, bits 5 and 4 the age
  // class, bits 3 to 0 the DOP class. 0xD3 gives true, true, "10 to 30 s" and 3. The whole byte is
  // written as well.
  w.field("position_quality", quality);
  w.field("differential", (quality & 0x80) != 0);
  w.field("diff_age_over_max", (quality & 0x40) != 0);
  // The mask leaves 0 to 3 and the table has four texts, so the text is present for every value of
  // the byte.
  put_enum(w, "diff_age", "diff_age_code", kAges, (quality >> 4) & 0x03u);
  w.field("dop_class", quality & 0x0Fu);
}

// The common part of Pa and Rx; Pa writes its destination before it. The coordinates and the zone
// both depend on the system written first.
void put_unit_position_answer(JsonWriter& w, const LinkUnitState& u) {
  put_coordinate_system(w, u);
  put_unit_coordinates(w, u, u.coord_1, u.coord_2, u.coord_3);
  put_zone(w, "zone", "zone_code", u.coordinate_system, u.zone);
  w.field("status", u.lu_status);
  put_position_quality(w, u.position_quality);
}

// The common part of Pb and Ry. Of the channels it writes just the satellite numbers as a flat
// list, not the objects that put_unit_solution() writes.
void put_unit_extended_answer(JsonWriter& w, const LinkUnitState& u) {
  put_coordinate_system(w, u);
  put_unit_coordinates(w, u, u.coord_1, u.coord_2, u.coord_3);
  put_zone(w, "zone", "zone_code", u.coordinate_system, u.zone);
  w.field("velocity_m_s", u.lu_speed / 100.0);
  w.field("heading_deg", u.lu_heading / 10.0);
  w.key("svids");
  w.begin_array();
  for (const LinkUnitChannel& c : u.lu_channels) w.value(c.svid);
  w.end_array();
  w.field("status", u.lu_status);
  put_position_quality(w, u.position_quality);
  w.field("control_event", u.control_event);
}

// The trigger positions of the event output (eo_) and of a control output (co_).
void put_event_output_position(JsonWriter& w, const LinkUnitState& u) {
  // The trigger positions are milliarcseconds whatever coordinate system the unit uses, so they do
  // not go through put_unit_coordinates().
  w.field("eo_lat_deg", mas_degrees(u.eo_latitude));
  w.field("eo_lon_deg", mas_degrees(u.eo_longitude));
  w.field("eo_radius_m", u.eo_radius);
}
void put_control_output_position(JsonWriter& w, const LinkUnitState& u) {
  w.field("co_lat_deg", mas_degrees(u.co_latitude));
  w.field("co_lon_deg", mas_degrees(u.co_longitude));
  w.field("co_radius_m", u.co_radius);
}

void put_navigation(JsonWriter& w, const NavigationData& n) {
  // The record's full_form flag decides which keys appear, not the message id, so the decoder must
  // have set it for this message. The short form leaves out cmg_deg, atd_m, dtk_deg and all that
  // follows the early return below.
  if (n.full_form != 0) w.field("cmg_deg", hundredths(n.cmg));
  w.field("dmg_m", hundredths(n.dmg));
  w.field("smg_m_s", hundredths(n.smg));
  if (n.full_form != 0) w.field("atd_m", hundredths(n.atd));
  w.field("xte_m", hundredths(n.xte));
  if (n.full_form != 0) w.field("dtk_deg", hundredths(n.dtk));
  w.field("rng_m", hundredths(n.rng));
  w.field("brg_deg", hundredths(n.brg));
  w.field("cog_deg", hundredths(n.cog));
  w.field("sog_m_s", hundredths(n.sog));
  w.field("steer_deg", hundredths(n.steer));
  if (n.full_form == 0) return;
  w.field("wcv_m_s", hundredths(n.wcv));
  w.field("pca_m", hundredths(n.pca));
  // A signed count (negative once the waypoint is passed); -1: the receiver has none.
  if (n.ttg != -1) w.field("ttg_s", n.ttg);
}

}  // namespace

// The JSON of each decoder column name of link/messages.def: a decoder stores one
// record of the model, and the object of its message reads that record.
namespace json {

// The parameter answers: the setting or settings each one carries.
void time_answer(JsonWriter& w, Frame, const Model& m) {
  // The function names in this namespace are used by the table: RX_MESSAGE turns the decoder name
  // of each row into json:: and that name. Renaming one here means renaming it in
  // link/messages.def, and a row with a new decoder name does not compile until a function for it
  // exists here. All must keep the signature of Encoder.
  w.field("hour", m.position.hour);
  w.field("minutes", m.position.minutes);
  w.field("seconds", m.position.seconds);
}
void gmt_correction(JsonWriter& w, Frame, const Model& m) {
  w.field("gmt_hours", m.settings.gmt_hours);
  w.field("gmt_minutes", m.settings.gmt_minutes);
}
void date_answer(JsonWriter& w, Frame, const Model& m) {
  // The parts of the date go out as held, without the check that format_iso8601() makes, so a date
  // that does not exist is still visible here.
  w.field("month", m.position.month);
  w.field("day", m.position.day);
  w.field("year", m.position.year);
}
void latitude_answer(JsonWriter& w, Frame, const Model& m) {
  w.field("lat_deg", degrees(m.position.latitude));
}
void longitude_answer(JsonWriter& w, Frame, const Model& m) {
  w.field("lon_deg", degrees(m.position.longitude));
}
void height_answer(JsonWriter& w, Frame, const Model& m) {
  w.field("height_m", decimals(m.position.height, 2));
}
void mask_angle(JsonWriter& w, Frame, const Model& m) {
  w.field("mask_angle_deg", m.settings.mask_angle);
}
void select_mode(JsonWriter& w, Frame, const Model& m) {
  w.field("select_mode", m.settings.select_mode);
}
void manual_select(JsonWriter& w, Frame, const Model& m) {
  w.key("manual_select");
  w.begin_array();
  // Writes every slot of the list, so a slot holding 0 appears as 0 and the places stay in order.
  for (uint8_t svid : m.settings.manual_select) w.value(svid);
  w.end_array();
}
void dop_type(JsonWriter& w, Frame, const Model& m) {
  put_dop_code(w, m.settings.dop_type_setting);
}
void dop_hysteresis(JsonWriter& w, Frame, const Model& m) {
  w.field("dop_hysteresis", decimals(m.settings.dop_hysteresis, 1));
}
void dop_threshold_3d_to_2d(JsonWriter& w, Frame, const Model& m) {
  put_dop_threshold(w, m.settings);
}
void ignore_list(JsonWriter& w, Frame, const Model& m) {
  w.key("ignored_svids");
  w.begin_array();
  // The flags are indexed by SVID, so the array needs at least 33 slots, with slot 0 unused. Flags
  // set at 3 and 17 give [3, 17], and no flags an empty array.
  for (int svid = 1; svid <= 32; ++svid) {
    if (m.settings.ignore_flags[static_cast<size_t>(svid)] != 0) w.value(svid);
  }
  w.end_array();
}
void almanac_update(JsonWriter& w, Frame, const Model& m) {
  w.field("almanac_update", m.settings.almanac_update);
}
void datum(JsonWriter& w, Frame, const Model& m) {
  put_datum(w, m.settings);
}
void user_datum(JsonWriter& w, Frame, const Model& m) {
  put_datum(w, m.settings);
}
void ionospheric_correction(JsonWriter& w, Frame, const Model& m) {
  w.field("ionospheric_correction", m.settings.ionospheric_correction);
}
void fix_type(JsonWriter& w, Frame, const Model& m) {
  w.field("fix_type", m.settings.fix_type);
}
void position_hold_position(JsonWriter& w, Frame, const Model& m) {
  const ReceiverSettings& s = m.settings;
  w.field("hold_lat_deg", degrees(s.hold_latitude));
  w.field("hold_lon_deg", degrees(s.hold_longitude));
  w.field("hold_height_m", decimals(s.hold_height, 2));
  w.field("hold_height_type", s.hold_height_type);
}
void position_hold(JsonWriter& w, Frame, const Model& m) {
  w.field("position_hold", m.settings.position_hold);
}
void altitude_hold_height(JsonWriter& w, Frame, const Model& m) {
  w.field("altitude_hold_height_m", decimals(m.settings.altitude_hold_height, 2));
  w.field("altitude_hold_height_type", m.settings.altitude_hold_height_type);
}
void altitude_hold(JsonWriter& w, Frame, const Model& m) {
  w.field("altitude_hold", m.settings.altitude_hold);
}
void utc_correction(JsonWriter& w, Frame, const Model& m) {
  w.field("utc_correction", m.settings.utc_correction);
}
void epoch_offset(JsonWriter& w, Frame, const Model& m) {
  w.field("epoch_offset", m.settings.epoch_offset);
}
void pps_offset(JsonWriter& w, Frame, const Model& m) {
  w.field("pps_offset_ns", m.settings.pps_offset);
}
void pps_delay(JsonWriter& w, Frame, const Model& m) {
  w.field("pps_delay_ns", m.settings.pps_delay);
}
void ephemeris_hold(JsonWriter& w, Frame, const Model& m) {
  w.field("ephemeris_hold", m.settings.ephemeris_hold);
}
void application_type(JsonWriter& w, Frame, const Model& m) {
  w.field("application_type", m.settings.application_type);
}
void dop_threshold_2d_to_0d(JsonWriter& w, Frame, const Model& m) {
  // Writes the same two keys from the same settings as dop_threshold_3d_to_2d(); what tells the
  // two objects apart is the id and the kind.
  put_dop_threshold(w, m.settings);
}
void delay_thresholds(JsonWriter& w, Frame, const Model& m) {
  w.field("fix_delay_threshold", m.settings.fix_delay_threshold);
  w.field("correction_delay_threshold", m.settings.correction_delay_threshold);
}
void output_alignment(JsonWriter& w, Frame, const Model& m) {
  w.field("output_alignment", m.settings.output_alignment);
}
void high_res_mask(JsonWriter& w, Frame, const Model& m) {
  w.field("high_res_mask_deg", decimals(m.settings.high_res_mask, 1));
}
void raim_isolation(JsonWriter& w, Frame, const Model& m) {
  w.field("raim_isolation", m.settings.raim_isolation);
}
void flight_phase(JsonWriter& w, Frame, const Model& m) {
  w.field("flight_phase", m.settings.flight_phase);
}
void raim_alarm_limit(JsonWriter& w, Frame, const Model& m) {
  w.field("raim_alarm_limit", decimals(m.settings.raim_alarm_limit, 1));
}
void differential_timeout(JsonWriter& w, Frame, const Model& m) {
  w.field("differential_timeout", m.settings.differential_timeout);
}

// The receiver's data messages, in their six- and eight-channel forms.
void position_6(JsonWriter& w, Frame, const Model& m) {
  // Both forms store into m.position. Passing 6 keeps the last two channels, which this message
  // does not carry, out of the object.
  put_position(w, m.position, 6);
}
void position_8(JsonWriter& w, Frame, const Model& m) {
  put_position(w, m.position, 8);
}
void visible_satellites(JsonWriter& w, Frame, const Model& m) {
  put_satellites(w, m.visibility.satellites, m.visibility.count);
}
void dop_table_6(JsonWriter& w, Frame, const Model& m) {
  // The number here is the satellites per combination, not the number of combinations, which is
  // nine in both forms.
  put_dop_table(w, m.dop_table, 6);
}
void dop_table_8(JsonWriter& w, Frame, const Model& m) {
  put_dop_table(w, m.dop_table, 8);
}
void range_data_6(JsonWriter& w, Frame, const Model& m) {
  put_range(w, m.range, m.position, 6);
}
void range_data_8(JsonWriter& w, Frame, const Model& m) {
  put_range(w, m.range, m.position, 8);
}
void leap_second(JsonWriter& w, Frame, const Model& m) {
  w.field("leap_code", m.leap_second.leap_code);
}
void extended_solution_6(JsonWriter& w, Frame, const Model& m) {
  put_extended(w, m.extended, m.position, 6);
}
void extended_solution_8(JsonWriter& w, Frame, const Model& m) {
  put_extended(w, m.extended, m.position, 8);
}
void selection_6(JsonWriter& w, Frame, const Model& m) {
  put_selection(w, m.selection, 6);
}
void selection_8(JsonWriter& w, Frame, const Model& m) {
  put_selection(w, m.selection, 8);
}
void corrections(JsonWriter& w, Frame, const Model& m) {
  put_corrections(w, m.corrections);
}

// Almanac and ephemeris: the summaries, and the data words as the receiver sent them.
void almanac_status(JsonWriter& w, Frame, const Model& m) {
  put_almanac_summary(w, "ram", m.almanac_status.ram);
  put_almanac_summary(w, "eeprom", m.almanac_status.eeprom);
}
// Cb carries an almanac page; Be, with the same decoder, only the rate it was asked for.
void subframe(JsonWriter& w, Frame frame, const Model& m) {
  // The length of a frame with a page: 4 bytes up to the payload, one each for subframe and page,
  // the data words, then checksum, CR and LF. The length is what tells the two messages apart,
  // since they share this function.
  constexpr size_t kPageFrame = 4 + 2 + kSubframeWords * kDataWordBytes + 3;
  if (frame.size() < kPageFrame) {
    // A frame needs 8 bytes to hold one payload byte: 4 before it and 3 after. Anything shorter
    // reports 0, so a checksum is not taken for the rate.
    w.field("rate", frame.size() > 7 ? frame[4] : 0);
    return;
  }
  w.field("subframe", m.subframe.subframe);
  w.field("page", m.subframe.page);
  w.key("words");
  w.begin_array();
  for (const DataWord& word : m.subframe.words) {
    w.value((uint32_t{word[0]} << 16) | (uint32_t{word[1]} << 8) | word[2]);
  }
  w.end_array();
}
// The SVID the message names; its 24 words when the console keeps a block for it.
void ephemeris(JsonWriter& w, Frame frame, const Model& m) {
  // The satellite is read from the frame, because the message names it in its first payload byte.
  // A frame too short to have that byte gives 0.
  const uint8_t svid = frame.size() > 4 ? frame[4] : 0;
  w.field("svid", svid);
  // The first test keeps the index within the stored blocks. The second makes sure the record was
  // last set for the satellite this frame names; otherwise the words are left out and the object
  // has the svid alone.
  if (svid < kEphemerisSlots && m.ephemeris.current_svid == svid) {
    put_data_words(w, m.ephemeris.ephemeris[svid]);
  }
}
void almanac_subframe_received(JsonWriter& w, Frame, const Model& m) {
  // Uses the same record as subframe() but writes no words, since this message just confirms which
  // page arrived.
  w.field("subframe", m.subframe.subframe);
  w.field("page", m.subframe.page);
}

// Receiver state, tests, beacon and channel logic.
void self_test(JsonWriter& w, Frame, const Model& m) {
  put_self_test(w, m.self_test);
}
void link_unit_self_test(JsonWriter& w, Frame, const Model& m) {
  put_self_test(w, m.self_test);
  w.field("board_byte", m.self_test.board_byte);
}
void receiver_mode(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kModes[] = {"idle", "position fix"};
  put_enum(w, "mode", "mode_code", kModes, m.receiver_mode.answered_mode);
}
// The identification text: the payload, as the identification page shows it.
void identification(JsonWriter& w, Frame, const Model& m) {
  // Reads the copy of the frame kept in the Model, not the frame passed in, so the text is that of
  // the last identification stored there.
  const auto& copy = m.id_frame.frame_copy;
  constexpr size_t kFirst = 4, kAfter = 3;  // "@@", identifier; checksum, CR, LF
  // Starts behind the last payload byte and walks back over NULs and blanks. It stops at kFirst,
  // so a payload of nothing but padding gives an empty text and never a negative length.
  size_t end = copy.size() - kAfter;
  while (end > kFirst && (copy[end - 1] == 0 || copy[end - 1] == ' ')) --end;
  w.field("text",
          std::string_view(reinterpret_cast<const char*>(copy.data()) + kFirst, end - kFirst));
}
void beacon_status(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kSearch[] = {"automatic", "fixed"};
  static constexpr const char* kLock[] = {"search", "acquire", "lock"};
  const BeaconStatus& b = m.beacon_status;
  w.field("good_bit_rate_pct", b.good_bit_rate);
  // The text covers two cases, zero and non-zero, while the code below keeps the number received.
  // The same holds for the lock status.
  w.field("search_mode", kSearch[b.search_mode != 0 ? 1 : 0]);
  w.field("search_mode_code", b.search_mode);
  w.field("blanking_count", b.blanking_count);
  w.field("signal_strength_db_uv_m", b.signal_strength);
  w.field("snr_db", b.snr);
  // Held in tenths of a kilohertz: 2835 gives 283.5.
  w.field("beacon_frequency_khz", b.beacon_frequency / 10.0);
  w.field("bit_rate_bps", b.bit_rate);
  // Codes above 2 are read as "lock" by the cap, which also keeps the index inside the table.
  w.field("lock_status", kLock[std::min<unsigned>(b.lock_status, 2)]);
  w.field("lock_status_code", b.lock_status);
  w.field("last_rtcm_type", b.last_rtcm_type);
}
void beacon_answer(JsonWriter& w, Frame, const Model& m) {
  const BeaconStatus& b = m.beacon_status;
  // The command is a single character, turned into a text of length one. A NUL means no command
  // and gives an empty text instead of a text containing the NUL.
  const char command[] = {b.answer_command, '\0'};
  w.field("answer_command", std::string_view(command, b.answer_command != '\0' ? 1 : 0));
  w.field("answer_param1", b.answer_param1);
  w.field("answer_param2", b.answer_param2);
}
void factory_test(JsonWriter& w, Frame, const Model& m) {
  w.field("frequency_offset", m.factory_test.frequency_offset);
  w.field("warp_word", m.factory_test.warp_word);
  w.field("step_size", m.factory_test.step_size);
}
void satellite_offset(JsonWriter& w, Frame, const Model& m) {
  w.field("offset_channel", m.satellite_offset.offset_channel);
  w.field("offset_svid", m.satellite_offset.offset_svid);
  w.field("offset_value", m.satellite_offset.offset_value);
}
void channel_logic_1(JsonWriter& w, Frame, const Model& m) {
  const ChannelControlLogic& l = m.channel_logic;
  // The common settings come first, then one object per channel from logic1; channel_logic_2()
  // does the same with the longer entries of logic2.
  put_logic_common(w, l);
  w.key("channels");
  w.begin_array();
  for (const ChannelLogicEntry& e : l.logic1) {
    w.begin_object();
    w.field("svid", e.id);
    put_enum(w, "state", "state_code", kLogicStates, e.state);
    put_enum(w, "mode", "mode_code", kLogicModes, e.mode);
    w.field("offset", e.offset);
    w.field("doppler_estimate", e.doppler_estimate);
    w.end_object();
  }
  w.end_array();
}
void channel_logic_2(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kOffOn[] = {"off", "on"};
  const ChannelControlLogic& l = m.channel_logic;
  put_logic_common(w, l);
  w.key("channels");
  w.begin_array();
  for (const ChannelLogicDetail& d : l.logic2) {
    w.begin_object();
    w.field("channel", d.channel);
    w.field("svid", d.id);
    put_enum(w, "state", "state_code", kLogicStates, d.state);
    put_enum(w, "mode", "mode_code", kLogicModes, d.mode);
    put_enum(w, "pattern", "pattern_code", kOffOn, d.pattern);
    w.field("step", d.step);
    w.field("offset", d.offset);
    w.field("doppler_estimate", d.doppler_estimate);
    w.field("code_range", d.code_range);
    w.field("code_position_estimate", d.code_position_estimate);
    w.end_object();
  }
  w.end_array();
}

// Waypoints, routes and navigation.
void waypoint(JsonWriter& w, Frame, const Model& m) {
  const WaypointRecord& p = m.waypoint;
  // The keys wp_number and wp_name are the same in all messages about a waypoint, so a reader can
  // match them across messages.
  put_name_block(w, "wp_number", "wp_name", p.wp_number, p.wp_name);
  put_minute_time(w, p.stamp_year, p.stamp_month, p.stamp_day, p.stamp_hour, p.stamp_minute);
  w.field("wp_lat_deg", mas_degrees(p.wp_latitude));
  w.field("wp_lon_deg", mas_degrees(p.wp_longitude));
  w.field("wp_height_m", hundredths(p.wp_height));
  put_enum(w, "wp_height_type", "wp_height_type_code", kHeightTypes,
           height_type_code(p.wp_height_type));
  w.field("wp_datum", p.wp_datum);
  w.field("wp_range_m", hundredths(p.wp_range));
  w.field("wp_bearing_deg", hundredths(p.wp_bearing));
  w.field("wp_status", p.wp_status);
}
void leg(JsonWriter& w, Frame, const Model& m) {
  const WaypointRecord& p = m.waypoint;
  put_name_block(w, "wp_number", "wp_name", p.wp_number, p.wp_name);
  // The waypoint record has room for a second name block, and its role depends on the message:
  // here it is the end of the leg, in inserted_waypoint() the waypoint the new one is placed next
  // to.
  put_name_block(w, "end_number", "end_name", p.other_number, p.other_name);
}
void deleted_waypoint(JsonWriter& w, Frame, const Model& m) {
  put_name_block(w, "wp_number", "wp_name", m.waypoint.wp_number, m.waypoint.wp_name);
}
void route_waypoint(JsonWriter& w, Frame, const Model& m) {
  put_name_block(w, "wp_number", "wp_name", m.waypoint.wp_number, m.waypoint.wp_name);
  // The answer fills two records, the waypoint and the route, and both must come from this same
  // message.
  put_name_block(w, "route_number", "route_name", m.route.route_number, m.route.route_name);
}
void inserted_waypoint(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kOrders[] = {"before", "after"};
  const WaypointRecord& p = m.waypoint;
  put_name_block(w, "wp_number", "wp_name", p.wp_number, p.wp_name);
  // In this message wp_status carries the placement, 0 for before and anything else for after,
  // whereas waypoint() writes the same member as a status.
  put_enum(w, "order", "order_code", kOrders, p.wp_status != 0 ? 1u : 0u);
  put_name_block(w, "reference_number", "reference_name", p.other_number, p.other_name);
  put_name_block(w, "route_number", "route_name", m.route.route_number, m.route.route_name);
}
void route(JsonWriter& w, Frame, const Model& m) {
  const RouteRecord& r = m.route;
  put_name_block(w, "route_number", "route_name", r.route_number, r.route_name);
  put_minute_time(w, r.route_year, r.route_month, r.route_day, r.route_hour, r.route_minute);
  w.key("points");
  w.begin_array();
  // Writes every point the record holds, without skipping unused ones, so the position in the
  // array is the position in the route.
  for (const RoutePoint& p : r.route_points) {
    w.begin_object();
    put_name_block(w, "number", "name", p.number, p.name);
    w.end_object();
  }
  w.end_array();
}
void deleted_route(JsonWriter& w, Frame, const Model& m) {
  put_name_block(w, "route_number", "route_name", m.route.route_number, m.route.route_name);
}
void library_status(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kOrganizations[] = {"by number", "by name"};
  static constexpr const char* kNvmStates[] = {"normal", "interrupted"};
  const LibraryStatus& l = m.library;
  w.field("wp_capacity", l.wp_capacity);
  w.field("wp_used", l.wp_used);
  w.field("route_capacity", l.route_capacity);
  w.field("route_used", l.route_used);
  // Folded to 0 or 1 before the lookup, so a text is always written and the code is the folded
  // value, not the byte received. The same goes for nvm_state.
  put_enum(w, "organization", "organization_code", kOrganizations, l.organization != 0 ? 1u : 0u);
  w.field("next_wp", l.next_wp);
  w.field("next_route", l.next_route);
  put_enum(w, "nvm_state", "nvm_state_code", kNvmStates, l.nvm_state != 0 ? 1u : 0u);
}
void full_navigation(JsonWriter& w, Frame, const Model& m) {
  // The same call as in navigation(): the flag in the record, not the function, selects the long
  // or the short set of keys.
  put_navigation(w, m.navigation);
}
void navigation(JsonWriter& w, Frame, const Model& m) {
  put_navigation(w, m.navigation);
}

// The link unit's answers.
void requested_position(JsonWriter& w, Frame, const Model& m) {  // Pa
  w.field("destination_id", m.link_unit.destination_id);
  put_unit_position_answer(w, m.link_unit);
}
void requested_extended_position(JsonWriter& w, Frame, const Model& m) {  // Pb
  w.field("destination_id", m.link_unit.destination_id);
  put_unit_extended_answer(w, m.link_unit);
}
void position_answer(JsonWriter& w, Frame, const Model& m) {  // Rx
  put_unit_position_answer(w, m.link_unit);
}
void extended_position_answer(JsonWriter& w, Frame, const Model& m) {  // Ry
  put_unit_extended_answer(w, m.link_unit);
}
void mail(JsonWriter& w, Frame, const Model& m) {
  w.field("mail_destination", m.link_unit.mail_destination);
  // The mail text ends at a CR as well as at a NUL, hence the second argument; names and the call
  // sign end at a NUL alone.
  w.field("mail_text", stored_text(m.link_unit.mail_text, true));
}
void unit_id(JsonWriter& w, Frame, const Model& m) {
  w.field("unit_id", m.link_unit.unit_id);
}
void diff_correction(JsonWriter& w, Frame, const Model& m) {
  put_switch(w, "diff_correction", "diff_correction_code", m.link_unit.diff_correction);
}
void link_alarm(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kModes[] = {"disabled", "enabled", "enabled, corrections stopped"};
  // There are three modes, so put_switch() would not do: it would read mode 2 as plain "enabled".
  put_enum(w, "link_alarm_mode", "link_alarm_mode_code", kModes, m.link_unit.link_alarm_mode);
  w.field("link_alarm_time_s", m.link_unit.link_alarm_time);
}
void differential_input(JsonWriter& w, Frame, const Model& m) {
  const LinkUnitState& u = m.link_unit;
  w.key("ports");
  w.begin_array();
  // diff_format and dip_id run in parallel, one entry per port, so they need the same length.
  for (size_t port = 0; port < u.diff_format.size(); ++port) {
    w.begin_object();
    w.field("port", kPortNames[port]);
    put_enum(w, "diff_format", "diff_format_code", kDiffFormats, u.diff_format[port]);
    w.field("dip_id", u.dip_id[port]);
    w.end_object();
  }
  w.end_array();
}
void software_version(JsonWriter& w, Frame, const Model& m) {
  w.field("sw_version_major", m.link_unit.sw_version_major);
  w.field("sw_version_minor", m.link_unit.sw_version_minor);
}
void control_port(JsonWriter& w, Frame, const Model& m) {
  // Zero is port A and any other value port B; the code below shows which value it was.
  w.field("control_port", kPortNames[m.link_unit.control_port != 0 ? 1 : 0]);
  w.field("control_port_code", m.link_unit.control_port);
}
void port_config(JsonWriter& w, Frame, const Model& m) {
  static constexpr int kBauds[] = {300, 1200, 2400, 4800, 9600, 19200};
  static constexpr const char* kParities[] = {"none", "odd", "even"};
  w.key("ports");
  w.begin_array();
  for (size_t port = 0; port < m.link_unit.port_config.size(); ++port) {
    const uint8_t config = m.link_unit.port_config[port];
    // The byte packs the line settings: bits 6 to 4 the baud rate, bit 3 the data bits, bit 2 the
    // stop bits, bits 1 and 0 the parity. 0x48 gives rate 4, which is 9600, 8 data bits, 1 stop
    // bit and parity "none".
    const unsigned baud = (config >> 4) & 0x07u;
    w.begin_object();
    w.field("port", kPortNames[port]);
    w.field("port_config", config);
    // Three bits allow 0 to 7 but six rates are known, so 6 and 7 write no "baud" key. port_config
    // still shows them. In the same way parity 3 has a code and no text.
    if (baud < std::size(kBauds)) w.field("baud", kBauds[baud]);
    w.field("data_bits", (config & 0x08) != 0 ? 8 : 7);
    w.field("stop_bits", (config & 0x04) != 0 ? 2 : 1);
    put_enum(w, "parity", "parity_code", kParities, config & 0x03u);
    w.end_object();
  }
  w.end_array();
}
void radio_delay(JsonWriter& w, Frame, const Model& m) {
  w.field("radio_delay_ms", m.link_unit.radio_delay);
}
void transmit_channel(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kPairs[] = {"1/1", "1/2", "2/1", "2/2"};
  put_enum(w, "transmit_channel_mode", "transmit_channel_mode_code", kDisabledEnabled,
           m.link_unit.transmit_channel_mode);
  put_enum(w, "receive_transmit", "receive_transmit_code", kPairs, m.link_unit.receive_transmit);
}
void coordinate_system(JsonWriter& w, Frame, const Model& m) {
  put_coordinate_system(w, m.link_unit);
}
void reference_point(JsonWriter& w, Frame, const Model& m) {
  w.field("ref_lat_deg", mas_degrees(m.link_unit.lu_ref_latitude));
  w.field("ref_lon_deg", mas_degrees(m.link_unit.lu_ref_longitude));
  w.field("ref_height_m", hundredths(m.link_unit.lu_ref_height));
}
void event_input(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kModes[] = {"disabled", "enabled, output on request",
                                           "enabled, output on receipt"};
  put_enum(w, "event_input", "event_input_code", kModes, m.link_unit.event_input);
}
void event_report(JsonWriter& w, Frame, const Model& m) {
  put_event(w, m.link_unit);
}
void event_output(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kModes[] = {
      "disabled",
      "enabled by time, active high",
      "enabled by position, active high",
      "enabled by time, active low",
      "enabled by position, active low",
  };
  const LinkUnitState& u = m.link_unit;
  put_enum(w, "event_output_mode", "event_output_mode_code", kModes, u.event_output_mode);
  // The mode decides what the trigger is: 1 and 3 go by time, 2 and 4 by position. Mode 0 and
  // unknown modes write neither, so that trigger values not in use are not shown as if they
  // applied.
  if (u.event_output_mode == 1 || u.event_output_mode == 3) {
    char time[kIsoTimeSize];
    if (format_iso8601(time, u.eo_year, u.eo_month, u.eo_day, u.eo_hour, u.eo_minute,
                       u.eo_second + u.eo_millisecond / 1000.0)) {
      w.field("time", time);
    }
  } else if (u.event_output_mode == 2 || u.event_output_mode == 4) {
    put_event_output_position(w, u);
  }
}
void control_output(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kModes[] = {
      "low level",
      "high level",
      "low level at specified time",
      "high level at specified time",
      "low level within specified range of position",
      "high level within specified range of position",
  };
  const LinkUnitState& u = m.link_unit;
  w.field("control_output_number", u.control_output_number);
  put_enum(w, "control_output_mode", "control_output_mode_code", kModes, u.control_output_mode);
  // The numbering differs from that of the event output: here 0 and 1 are fixed levels without a
  // trigger, 2 and 3 go by time, 4 and 5 by position. The two conditions cannot be shared.
  if (u.control_output_mode == 2 || u.control_output_mode == 3) {
    char time[kIsoTimeSize];
    if (format_iso8601(time, u.co_year, u.co_month, u.co_day, u.co_hour, u.co_minute,
                       u.co_second)) {
      w.field("time", time);
    }
  } else if (u.control_output_mode == 4 || u.control_output_mode == 5) {
    put_control_output_position(w, u);
  }
}
void output_format(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kFormats[] = {
      "no output", "P/S short", "P/S extended", "P/C sts./sts.",  "P/C status", "P/C sts. ASCII",
      "NMEA",      "Loran",     "datapoints",   "datapts. ASCII", "post data",
  };
  const LinkUnitState& u = m.link_unit;
  w.key("ports");
  w.begin_array();
  for (size_t port = 0; port < u.output_format.size(); ++port) {
    w.begin_object();
    w.field("port", kPortNames[port]);
    // Format and rate come from two arrays indexed by the same port, so they must be equally long.
    put_enum(w, "output_format", "output_format_code", kFormats, u.output_format[port]);
    w.field("output_rate", u.output_rate[port]);
    w.end_object();
  }
  w.end_array();
}
void nmea_formats(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kSentences[] = {"GGA", "GLL", "RMC", "GSA"};
  const uint8_t bits = m.link_unit.nmea_formats;
  w.key("nmea_formats");
  w.begin_array();
  for (size_t i = 0; i < std::size(kSentences); ++i) {
    // The sentences take the bits from the top down: 0x80 GGA, 0x40 GLL, 0x20 RMC, 0x10 GSA. 0xA0
    // gives GGA and RMC. The low four bits have no name and show up in the code alone.
    if ((bits & (0x80u >> i)) != 0) w.value(kSentences[i]);
  }
  w.end_array();
  w.field("nmea_formats_code", bits);
}
void diff_output(JsonWriter& w, Frame, const Model& m) {
  const LinkUnitState& u = m.link_unit;
  w.key("ports");
  w.begin_array();
  for (size_t port = 0; port < u.diff_format.size(); ++port) {
    w.begin_object();
    w.field("port", kPortNames[port]);
    // Reads the same diff_format array as differential_input(), here paired with the output rate
    // instead of the dip_id.
    put_enum(w, "diff_format", "diff_format_code", kDiffFormats, u.diff_format[port]);
    w.field("sdop_rate", u.sdop_rate[port]);
    w.end_object();
  }
  w.end_array();
}
void range_output(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kFormats[] = {"no output", "range", "range ASCII", "ASCII"};
  const LinkUnitState& u = m.link_unit;
  w.key("ports");
  w.begin_array();
  for (size_t port = 0; port < u.srop_format.size(); ++port) {
    w.begin_object();
    w.field("port", kPortNames[port]);
    put_enum(w, "srop_format", "srop_format_code", kFormats, u.srop_format[port]);
    w.field("srop_rate", u.srop_rate[port]);
    w.end_object();
  }
  w.end_array();
}
void seop_format(JsonWriter& w, Frame, const Model& m) {
  put_polled_ports(w, "seop_format", "seop_format_code", m.link_unit.seop_format);
}
void saop_format(JsonWriter& w, Frame, const Model& m) {
  put_polled_ports(w, "saop_format", "saop_format_code", m.link_unit.saop_format);
}
void full_solution(JsonWriter& w, Frame, const Model& m) {  // Rw
  put_unit_solution(w, m.link_unit);
}
void height_reference(JsonWriter& w, Frame, const Model& m) {
  static constexpr const char* kReferences[] = {"mean sea level", "ellipsoid"};
  put_enum(w, "height_reference", "height_reference_code", kReferences,
           m.link_unit.height_reference);
}
void utm_zone(JsonWriter& w, Frame, const Model& m) {
  w.field("utm_zone", m.link_unit.utm_zone);
}
void state_plane_zone(JsonWriter& w, Frame, const Model& m) {
  // Named in the datum of the system in force, as the page names it: NAD83 in the
  // NAD83 system, NAD27 otherwise.
  const uint8_t system =
      m.link_unit.coordinate_system == kStatePlaneNad83 ? kStatePlaneNad83 : kStatePlaneNad27;
  // The name is looked up in one of the two state-plane systems even while the unit works in
  // another, so a zone set beforehand can still be named.
  put_zone(w, "state_plane_zone", "state_plane_zone_code", system, m.link_unit.state_plane_zone);
}
void antenna_height(JsonWriter& w, Frame, const Model& m) {
  w.field("antenna_height_m", m.link_unit.antenna_height);
}
void magnetic_variance(JsonWriter& w, Frame, const Model& m) {
  w.field("magnetic_variance_deg", m.link_unit.magnetic_variance);
}
void call_sign(JsonWriter& w, Frame, const Model& m) {
  w.field("call_sign", stored_text(m.link_unit.call_sign));
}
void call_sign_transmittal(JsonWriter& w, Frame, const Model& m) {
  put_switch(w, "call_sign_transmittal", "call_sign_transmittal_code",
             m.link_unit.call_sign_transmittal);
}

// The rows that store nothing: their layout is not the console's to know, so the
// payload goes as it came.
void none(JsonWriter& w, Frame frame, const Model&) {
  // Shows the bytes themselves, so unlike most encoders it depends on the frame passed in and not
  // on the Model. write_object() also calls it, with an empty frame, for an index outside the
  // table.
  put_payload(w, frame);
}

// The unit's echoes of the user message and of the message channel settings store nothing
// (the console sent those values itself), but their layout is the one the console sends,
// so they are read from the frame.
constexpr size_t kPayloadOffset = 4;
constexpr size_t kUserMessageTextBytes = 40;

void user_message_echo(JsonWriter& w, Frame frame, const Model&) {  // Pc
  // subspan() must not start past the end, so the offset is capped at the frame's length: a frame
  // shorter than 4 bytes gives the reader an empty range.
  ByteReader r(frame.subspan(std::min(frame.size(), kPayloadOffset)));
  // Each read moves the reader on, so these statements follow the order of the fields in the frame
  // and cannot be rearranged to change the order of the keys.
  w.field("mail_destination", r.u16());
  w.field("user_message_mode", r.u8());
  const std::span<const uint8_t> raw = r.bytes(kUserMessageTextBytes);
  // The array starts out as NULs, so text that fills less than 40 bytes is followed by a NUL,
  // where stored_text() stops.
  std::array<char, kUserMessageTextBytes> text{};
  std::copy(raw.begin(), raw.end(), text.begin());
  w.field("user_message_text", stored_text(text, true));
}
void message_channel_echo(JsonWriter& w, Frame frame, const Model&) {  // Pd
  static constexpr const char* kPairs[] = {"1/1", "1/2", "2/1", "2/2"};
  ByteReader r(frame.subspan(std::min(frame.size(), kPayloadOffset)));
  w.field("mail_destination", r.u16());
  // The byte is read once, as the argument, and put_enum() uses that value for both the text and
  // the code.
  put_enum(w, "transmit_channel_mode", "transmit_channel_mode_code", kDisabledEnabled, r.u8());
  put_enum(w, "receive_transmit", "receive_transmit_code", kPairs, r.u8());
}

}  // namespace json

namespace {

using Encoder = void (*)(JsonWriter&, Frame, const Model&);

// Most objects follow the row's decoder; the echoes whose decoder stores nothing but whose
// layout is known have their own.
constexpr Encoder encoder_for(std::string_view id, Encoder by_decoder) {
  // The choice by id comes before the row's decoder, because these rows share the decoder name of
  // messages that store nothing and would otherwise be written as hex. It is made while compiling,
  // so a lookup at run time is a plain array access.
  if (id == "Pc") return &json::user_message_echo;
  if (id == "Pd") return &json::message_channel_echo;
  return by_decoder;
}

// One function pointer per row of link/messages.def, in the order of its rows. The same index is
// used for kFullMessageTable and MessageTable, so all must follow that order, and kMessageCount
// must equal the number of rows: one too few would leave a null pointer at the end.
constexpr std::array<Encoder, kMessageCount> kEncoders = {
#define RX_MESSAGE(id, total_length, editions, decoder_name, ...) \
  encoder_for(#id, &json::decoder_name),
#include "link/messages.def"
#undef RX_MESSAGE
};

}  // namespace

bool format_iso8601(char* out, unsigned year, unsigned month, unsigned day, unsigned hour,
                    unsigned minute, double seconds) {
  // Set first so that out is a valid empty string on failure too; iso8601_time() relies on this
  // and does not look at the result.
  out[0] = '\0';
  const std::optional<UtcTime> time = valid_utc_time(year, month, day, hour, minute, seconds);
  if (!time) return false;
  char text[kUtcTextSize];
  format_utc_time(*time, text);
  // Copies the whole buffer, not just the text, so out must have room for kUtcTextSize bytes.
  // Callers pass arrays of kIsoTimeSize, which therefore must not be smaller.
  std::memcpy(out, text, sizeof text);
  return true;
}

std::string iso8601_time(unsigned year, unsigned month, unsigned day, unsigned hour,
                         unsigned minute, double seconds) {
  char text[kIsoTimeSize];
  // For a time that does not exist the text stays empty, and so does the returned string.
  format_iso8601(text, year, month, day, hour, minute, seconds);
  return text;
}

namespace {

void write_object(JsonWriter& w, int16_t index, std::span<const uint8_t> frame,
                  const Model& model) {
  // Does not clear the writer, so the object is added behind whatever is there;
  // write_message_json() clears before the call and append_message_json_line() relies on it not
  // happening.
  w.begin_object();
  if (index < 0 || index >= kMessageCount) {
    // An unknown index, negative or past the table, gives an object with an empty payload and no
    // id. The frame is cut to nothing because its length and layout are not known.
    json::none(w, frame.first(0), model);
  } else {
    // The length is given as 2, so the id needs no NUL behind it.
    w.field("id", std::string_view(kFullMessageTable[static_cast<size_t>(index)].id, 2));
    // Only the message's own bytes, whatever follows it in the buffer.
    const size_t total = static_cast<size_t>(MessageTable::total_length(index));
    // A buffer shorter than the message is passed on as it is, so encoders that read the frame
    // must check its size themselves, as subframe() and ephemeris() do.
    kEncoders[static_cast<size_t>(index)](w, frame.first(std::min(frame.size(), total)), model);
  }
  w.end_object();
}

}  // namespace

std::string_view write_message_json(JsonWriter& w, int16_t index, std::span<const uint8_t> frame,
                                    const Model& model) {
  // Clearing first makes the result this one object, and lets a caller reuse one writer for many
  // messages. The returned view shows the writer's text, so it has to be used before the writer is
  // changed again.
  w.clear();
  write_object(w, index, frame, model);
  return w.text();
}

void append_message_json_line(JsonWriter& w, int16_t index, std::span<const uint8_t> frame,
                              const Model& model) {
  // Adds to what the writer already holds, so repeated calls build up a text with one object per
  // line.
  write_object(w, index, frame, model);
  w.end_line();
}

JsonObject message_json(int16_t index, std::span<const uint8_t> frame, const Model& model) {
  JsonWriter w;
  // Builds the object by parsing the written text, so it has the same keys and rounded values as
  // the text form and needs no encoders of its own.
  return JsonObject::parse(write_message_json(w, index, frame, model));
}

}  // namespace rx
