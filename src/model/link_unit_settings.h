#pragma once
// The operator's last values of the link-unit commands. The link unit's answers go into
// its own record (LinkUnitState); the fields here are what the operator asked for, with
// the same names, and what the next frame of the same command starts from.
#include <array>
#include <cstdint>

namespace rx {

// The arguments of the last per-port command (`dip`, `cnfg`, `pop`, `sdop`, `srop`,
// `seop`, `saop`).
struct PortRequest {
  uint8_t port = 0;      // 0..3 for ports A..D
  uint8_t value_1 = 0;   // dip: format; cnfg: configuration byte; pop/sdop/srop: rate;
                         // seop/saop: mode
  uint8_t value_2 = 0;   // pop/sdop/srop: format
  uint16_t port_id = 0;  // dip: identifier of the sending unit
};

struct LinkUnitSettings {
  // Position reports and messages through the data link.
  uint16_t destination_id = 0;    // `sposr`, `eposr`
  uint16_t mail_destination = 0;  // `umpx`, `srci`, `umrr`
  uint8_t user_message_mode = 0;  // 0..2
  // The `umpx` arguments asked for the query form. Its Pc frame is built from the next
  // line, the message typed at the prompt, by another call of the handler, so the choice
  // made on the keyword's line is kept here until then; that call takes it and clears it,
  // and no other command reads it.
  bool user_message_query = false;
  uint8_t transmit_channel_mode = 0;  // 0 disabled, 1 enabled, FF not given
  uint8_t receive_transmit = 0;       // 0..3, FF not given

  // The unit's own settings.
  uint16_t unit_id = 0;
  uint8_t diff_correction = 0;    // 0 disabled, 1 enabled
  uint8_t correction_option = 0;  // 0 or 1
  uint8_t link_alarm_mode = 0;    // 0 disabled, 1 enabled, 2 enabled, corrections stopped
  uint8_t link_alarm_time = 0;    // seconds
  uint8_t control_port = 0;       // 0 port A, 1 port B
  uint16_t radio_delay = 0;       // milliseconds
  PortRequest port_request;
  uint8_t lu_position_rate = 0;  // rate byte of the Rw request
  uint8_t nmea_formats = 0;      // bit 7 GGA, 6 GLL, 5 RMC, 4 GSA
  uint8_t height_reference = 0;  // 0 mean sea level, 1 ellipsoid
  uint8_t utm_zone = 0;
  uint8_t state_plane_zone = 0;
  uint8_t antenna_height = 0;    // metres
  int8_t magnetic_variance = 0;  // degrees
  std::array<char, 8> call_sign{};
  uint8_t call_sign_transmittal = 0;  // 0 disabled, 1 enabled

  // Reference point of the local coordinate systems (`lcsref`).
  int32_t lu_ref_latitude = 0;   // milliarcseconds
  int32_t lu_ref_longitude = 0;  // milliarcseconds
  int32_t lu_ref_height = 0;     // centimetres

  // Event input and the event output trigger (`ei`, `eo`).
  uint8_t event_input = 0;        // 0 disabled, 1 output on request, 2 output on receipt
  uint8_t event_output_mode = 0;  // 0 disabled, 1/3 by time, 2/4 by position
  uint8_t eo_month = 0, eo_day = 0, eo_hour = 0, eo_minute = 0, eo_second = 0;
  uint16_t eo_year = 0;         // four digits
  uint16_t eo_millisecond = 0;  // milliseconds
  int32_t eo_latitude = 0;      // milliarcseconds
  int32_t eo_longitude = 0;     // milliarcseconds
  uint16_t eo_radius = 0;       // metres

  // Control output trigger (`co`).
  uint8_t control_output_number = 0;
  uint8_t control_output_mode = 0;  // 0/1 low/high now, 2/3 at a time, 4/5 in a range
  uint8_t co_month = 0, co_day = 0, co_hour = 0, co_minute = 0, co_second = 0;
  uint16_t co_year = 0;      // four digits
  int32_t co_latitude = 0;   // milliarcseconds
  int32_t co_longitude = 0;  // milliarcseconds
  uint16_t co_radius = 0;    // metres
};

}  // namespace rx
