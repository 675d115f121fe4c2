#pragma once
// The link unit's state, from the answers of its P and R message families. Coordinates
// are kept as the unit sends them: latitude and longitude in milliarcseconds, northing,
// easting, X, Y, Z and heights in hundredths of the coordinate system's unit (centimetres,
// or hundredths of a foot in the local-feet and state-plane systems).
#include <array>
#include <cstdint>

namespace rx {

struct LinkUnitChannel {
  uint8_t mode = 0, sig_str = 0, status = 0, svid = 0;
  bool operator==(const LinkUnitChannel&) const = default;
};

struct LinkUnitState {
  uint16_t destination_id = 0;
  int32_t coord_1 = 0;  // latitude (milliarcseconds), northing or X (0.01 unit)
  int32_t coord_2 = 0;  // longitude (milliarcseconds), easting or Y (0.01 unit)
  int32_t coord_3 = 0;  // height or Z, 0.01 unit
  uint8_t zone = 0;     // UTM or state-plane zone
  uint8_t lu_status = 0;
  uint8_t position_quality = 0;
  uint8_t control_event = 0;
  uint16_t lu_speed = 0;    // 0.01 m/s
  uint16_t lu_heading = 0;  // 0.1 degree
  std::array<LinkUnitChannel, 6> lu_channels{};
  uint8_t lu_month = 0, lu_day = 0;
  uint16_t lu_year = 0;
  uint8_t lu_hour = 0, lu_minute = 0, lu_second = 0;
  uint32_t lu_fraction = 0;   // nanoseconds
  int32_t lu_height_msl = 0;  // centimetres
  uint16_t lu_dop = 0;        // 0.1
  uint8_t lu_dop_type = 0;
  uint8_t lu_visible = 0, lu_tracked = 0;
  uint16_t lu_status_word = 0;
  uint16_t mail_destination = 0;
  std::array<char, 40> mail_text{};
  uint16_t unit_id = 0;
  uint8_t diff_correction = 0;
  uint8_t link_alarm_mode = 0;
  uint8_t link_alarm_time = 0;  // seconds
  std::array<uint8_t, 4> port_config{};
  std::array<uint8_t, 4> diff_format{};
  std::array<uint16_t, 4> dip_id{};
  std::array<uint8_t, 4> sdop_rate{};
  std::array<uint8_t, 4> srop_format{}, srop_rate{};
  std::array<uint8_t, 4> seop_format{};
  std::array<uint8_t, 4> saop_format{};
  std::array<uint8_t, 4> output_format{}, output_rate{};
  uint8_t sw_version_major = 0, sw_version_minor = 0;
  uint8_t control_port = 0;
  uint16_t radio_delay = 0;  // milliseconds
  uint8_t transmit_channel_mode = 0;
  uint8_t receive_transmit = 0;
  uint8_t coordinate_system = 0;  // 0 geodetic .. 6 state plane NAD83
  int32_t lu_ref_latitude = 0;    // milliarcseconds
  int32_t lu_ref_longitude = 0;   // milliarcseconds
  int32_t lu_ref_height = 0;      // centimetres
  uint8_t event_input = 0;
  uint8_t event_month = 0, event_day = 0;
  uint16_t event_year = 0;
  uint8_t event_hour = 0, event_minute = 0, event_second = 0;
  uint16_t event_millisecond = 0;
  int32_t event_coord_1 = 0;  // as coord_1
  int32_t event_coord_2 = 0;  // as coord_2
  int32_t event_coord_3 = 0;  // as coord_3
  uint8_t event_zone = 0;
  uint8_t event_output_mode = 0;
  uint8_t eo_month = 0, eo_day = 0, eo_hour = 0, eo_minute = 0, eo_second = 0;
  uint16_t eo_year = 0, eo_millisecond = 0;
  int32_t eo_latitude = 0, eo_longitude = 0;  // milliarcseconds
  uint16_t eo_radius = 0;                     // metres
  uint8_t control_output_number = 0;
  uint8_t control_output_mode = 0;
  uint8_t co_month = 0, co_day = 0, co_hour = 0, co_minute = 0, co_second = 0;
  uint16_t co_year = 0;
  int32_t co_latitude = 0, co_longitude = 0;  // milliarcseconds
  uint16_t co_radius = 0;                     // metres
  uint8_t nmea_formats = 0;
  uint8_t height_reference = 0;
  uint8_t utm_zone = 0;
  uint8_t state_plane_zone = 0;
  uint8_t antenna_height = 0;    // metres
  int8_t magnetic_variance = 0;  // degrees
  std::array<char, 8> call_sign{};
  uint8_t call_sign_transmittal = 0;
  bool operator==(const LinkUnitState&) const = default;
};

// Whether the last event's coordinates are latitude and longitude: the unit reports in
// the geodetic system, as far as its answers have said (a capture that begins after the
// system was set to another holds no answer that says so), and both coordinates are
// within their ranges.
inline bool is_latitude_longitude(const LinkUnitState& u, int32_t coord_1, int32_t coord_2) {
  constexpr int32_t kQuarterTurnMas = 90 * 3600000;  // 90 degrees in milliarcseconds
  return u.coordinate_system == 0 && coord_1 >= -kQuarterTurnMas && coord_1 <= kQuarterTurnMas &&
         coord_2 >= -2 * kQuarterTurnMas && coord_2 <= 2 * kQuarterTurnMas;
}
inline bool event_is_geodetic(const LinkUnitState& u) {
  return is_latitude_longitude(u, u.event_coord_1, u.event_coord_2);
}

}  // namespace rx
