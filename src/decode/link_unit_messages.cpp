// Link-unit answers: the P and R message families.
//
// Coordinates are kept as the unit sends them: signed 32-bit counts, milliarcseconds
// for latitude and longitude, hundredths of the coordinate system's unit (metres or
// feet) otherwise. Pages and logs scale them for display.
#include <algorithm>

#include "conversions/byte_reader.h"
#include "decode/decoders.h"
#include "decode/receiver_state.h"
#include "link/message_table.h"

namespace rx {

namespace {

inline constexpr size_t kFrameOverhead = 7;  // "@@", identifier, checksum, CR LF

// Event-output modes (Ro) and control-output modes (Rp) that carry a time or a
// position behind the mode byte.
inline constexpr uint8_t kEventOutputTimeHigh = 1;
inline constexpr uint8_t kEventOutputPositionHigh = 2;
inline constexpr uint8_t kEventOutputTimeLow = 3;
inline constexpr uint8_t kEventOutputPositionLow = 4;
inline constexpr uint8_t kControlOutputLowAtTime = 2;
inline constexpr uint8_t kControlOutputHighAtTime = 3;
inline constexpr uint8_t kControlOutputLowInRange = 4;
inline constexpr uint8_t kControlOutputHighInRange = 5;

// The three coordinates of a position block, in the unit's coordinate system.
void read_position_block(ByteReader& r, LinkUnitState& unit) {
  unit.coord_1 = r.s32();  // latitude mas, northing or X (0.01 unit)
  unit.coord_2 = r.s32();  // longitude mas, easting or Y (0.01 unit)
  unit.coord_3 = r.s32();  // height or Z, 0.01 unit
}

void read_channel_block(ByteReader& r, LinkUnitChannel& channel) {
  channel.svid = r.u8();
  channel.mode = r.u8();
  channel.sig_str = r.u8();
  channel.status = r.u8();
}

// One byte per port, A to D.
void read_port_bytes(ByteReader& r, std::array<uint8_t, 4>& ports) {
  for (uint8_t& port : ports) port = r.u8();
}

// One pair of bytes per port, A to D.
void read_port_pairs(ByteReader& r, std::array<uint8_t, 4>& first, std::array<uint8_t, 4>& second) {
  for (size_t port = 0; port < first.size(); ++port) {
    first[port] = r.u8();
    second[port] = r.u8();
  }
}

// Text fields travel as fixed-size byte fields and are kept as received.
template <size_t N>
void read_text(ByteReader& r, std::array<char, N>& text) {
  const std::span<const uint8_t> bytes = r.bytes(N);
  std::transform(bytes.begin(), bytes.end(), text.begin(),
                 [](uint8_t b) { return static_cast<char>(b); });
}

// Rx, and Pa behind its destination identifier.
void decode_position_answer(ByteReader& r, LinkUnitState& unit) {
  read_position_block(r, unit);
  unit.zone = r.u8();              // UTM or state-plane zone
  unit.lu_status = r.u8();         // receiver status bits
  unit.position_quality = r.u8();  // differential, age class, DOP class
}

// Ry, and Pb behind its destination identifier. Only the satellite of each channel
// travels; the channel modes, strengths and states stay as the last Rw left them.
void decode_extended_position_answer(ByteReader& r, LinkUnitState& unit) {
  read_position_block(r, unit);
  unit.zone = r.u8();
  unit.lu_speed = r.u16();    // 0.01 m/s
  unit.lu_heading = r.u16();  // 0.1 degree
  for (LinkUnitChannel& channel : unit.lu_channels) channel.svid = r.u8();
  unit.lu_status = r.u8();
  unit.position_quality = r.u8();
  unit.control_event = r.u8();
}

void decode_mail(ByteReader& r, LinkUnitState& unit) {  // Pe
  unit.mail_destination = r.u16();
  read_text(r, unit.mail_text);  // ends at CR or NUL, or after 40 characters
}

void decode_differential_input(ByteReader& r, LinkUnitState& unit) {  // Rd
  for (size_t port = 0; port < unit.diff_format.size(); ++port) {
    unit.diff_format[port] = r.u8();
    unit.dip_id[port] = r.u16();  // unit identifier accepted on this port
  }
}

void decode_reference_point(ByteReader& r, LinkUnitState& unit) {  // Rl
  unit.lu_ref_latitude = r.s32();                                  // mas
  unit.lu_ref_longitude = r.s32();                                 // mas
  unit.lu_ref_height = r.s32();                                    // 0.01 m
}

// Rn: the time tag and the position of the latest event input.
void decode_event_report(ByteReader& r, LinkUnitState& unit) {
  unit.event_month = r.u8();
  unit.event_day = r.u8();
  unit.event_year = r.u16();
  unit.event_hour = r.u8();
  unit.event_minute = r.u8();
  unit.event_second = r.u8();
  unit.event_millisecond = r.u16();  // ms
  unit.event_coord_1 = r.s32();      // latitude mas, northing or X; 0.01 unit otherwise
  unit.event_coord_2 = r.s32();      // longitude mas, easting or Y
  unit.event_coord_3 = r.s32();      // height or Z, 0.01 unit
  unit.event_zone = r.u8();          // UTM or state-plane zone
}

// Ro: the mode decides whether a time, a position or nothing follows; the fields of
// the other kind keep their values.
void decode_event_output(ByteReader& r, LinkUnitState& unit) {
  unit.event_output_mode = r.u8();
  switch (unit.event_output_mode) {
    case kEventOutputTimeHigh:
    case kEventOutputTimeLow:
      unit.eo_month = r.u8();
      unit.eo_day = r.u8();
      unit.eo_year = r.u16();
      unit.eo_hour = r.u8();
      unit.eo_minute = r.u8();
      unit.eo_second = r.u8();
      unit.eo_millisecond = r.u16();  // ms
      break;
    case kEventOutputPositionHigh:
    case kEventOutputPositionLow:
      unit.eo_latitude = r.s32();   // mas
      unit.eo_longitude = r.s32();  // mas
      unit.eo_radius = r.u16();     // m
      break;
    default:
      break;  // disabled, or a mode without arguments
  }
}

// Rp: as Ro, for one control output.
void decode_control_output(ByteReader& r, LinkUnitState& unit) {
  unit.control_output_number = r.u8();
  unit.control_output_mode = r.u8();
  switch (unit.control_output_mode) {
    case kControlOutputLowAtTime:
    case kControlOutputHighAtTime:
      unit.co_month = r.u8();
      unit.co_day = r.u8();
      unit.co_year = r.u16();
      unit.co_hour = r.u8();
      unit.co_minute = r.u8();
      unit.co_second = r.u8();
      break;
    case kControlOutputLowInRange:
    case kControlOutputHighInRange:
      unit.co_latitude = r.s32();   // mas
      unit.co_longitude = r.s32();  // mas
      unit.co_radius = r.u16();     // m
      break;
    default:
      break;  // plain low or high
  }
}

// Rw: the full solution with time, heights, velocity, DOP and the channel table.
void decode_full_solution(ByteReader& r, LinkUnitState& unit) {
  unit.lu_month = r.u8();
  unit.lu_day = r.u8();
  unit.lu_year = r.u16();
  unit.lu_hour = r.u8();
  unit.lu_minute = r.u8();
  unit.lu_second = r.u8();
  unit.lu_fraction = r.u32();    // ns
  read_position_block(r, unit);  // latitude, longitude, GPS height
  unit.lu_height_msl = r.s32();  // 0.01 m
  unit.lu_speed = r.u16();       // 0.01 m/s
  unit.lu_heading = r.u16();     // 0.1 degree
  unit.lu_dop = r.u16();         // 0.1
  unit.lu_dop_type = r.u8();     // 0 PDOP, otherwise HDOP
  unit.lu_visible = r.u8();
  unit.lu_tracked = r.u8();
  for (LinkUnitChannel& channel : unit.lu_channels) read_channel_block(r, channel);
  unit.lu_status = r.u8();
  unit.lu_status_word = r.u16();
}

// Decodes one answer that has a layout; an index without one stores nothing.
void decode_answer(int16_t index, ByteReader& r, LinkUnitState& unit) {
  switch (index) {
    case msg::Pa:
      unit.destination_id = r.u16();
      decode_position_answer(r, unit);
      return;
    case msg::Pb:
      unit.destination_id = r.u16();
      decode_extended_position_answer(r, unit);
      return;
    case msg::Pe:
      decode_mail(r, unit);
      return;
    case msg::Ra:
      unit.unit_id = r.u16();
      return;
    case msg::Rb:
      unit.diff_correction = r.u8();  // 0 disabled
      return;
    case msg::Rc:
      unit.link_alarm_mode = r.u8();
      unit.link_alarm_time = r.u8();
      return;
    case msg::Rd:
      decode_differential_input(r, unit);
      return;
    case msg::Rf:
      unit.sw_version_major = r.u8();
      unit.sw_version_minor = r.u8();
      return;
    case msg::Rg:
      unit.control_port = r.u8();  // 0 port A, otherwise B
      return;
    case msg::Rh:
      read_port_bytes(r, unit.port_config);  // baud code, data and stop bits, parity
      return;
    case msg::Ri:
      unit.radio_delay = r.u16();  // ms
      return;
    case msg::Rj:
      unit.transmit_channel_mode = r.u8();
      unit.receive_transmit = r.u8();  // 0..3: channels 1/1, 1/2, 2/1, 2/2
      return;
    case msg::Rk:
      unit.coordinate_system = r.u8();
      return;
    case msg::Rl:
      decode_reference_point(r, unit);
      return;
    case msg::Rm:
      unit.event_input = r.u8();
      return;
    case msg::Rn:
      decode_event_report(r, unit);
      return;
    case msg::Ro:
      decode_event_output(r, unit);
      return;
    case msg::Rp:
      decode_control_output(r, unit);
      return;
    case msg::Rq:
      read_port_pairs(r, unit.output_format, unit.output_rate);
      return;
    case msg::Rr:
      unit.nmea_formats = r.u8();  // bit 7 GGA, 6 GLL, 5 RMC, 4 GSA
      return;
    case msg::Rs:
      // Shares the per-port format with the differential input answer Rd.
      read_port_pairs(r, unit.diff_format, unit.sdop_rate);
      return;
    case msg::Rt:
      read_port_pairs(r, unit.srop_format, unit.srop_rate);
      return;
    case msg::Ru:
      read_port_bytes(r, unit.seop_format);  // 0 polled, 1 continuous
      return;
    case msg::Rv:
      read_port_bytes(r, unit.saop_format);  // 0 polled, 1 continuous
      return;
    case msg::Rw:
      decode_full_solution(r, unit);
      return;
    case msg::Rx:
      decode_position_answer(r, unit);
      return;
    case msg::Ry:
      decode_extended_position_answer(r, unit);
      return;
    case msg::RC:
      unit.height_reference = r.u8();  // 0 mean sea level, 1 ellipsoid
      return;
    case msg::RD:
      unit.utm_zone = r.u8();
      return;
    case msg::RE:
      unit.state_plane_zone = r.u8();
      return;
    case msg::RF:
      unit.antenna_height = r.u8();  // m
      return;
    case msg::RG:
      unit.magnetic_variance = r.s8();  // degrees
      return;
    case msg::RH:
      read_text(r, unit.call_sign);
      return;
    case msg::RI:
      unit.call_sign_transmittal = r.u8();  // 0 disabled
      return;
    default:
      // Pc, Pd, Rz and RB, and every index outside the two families.
      return;
  }
}

}  // namespace

void decode_link_unit(int16_t index, Payload payload, Model& model) {
  if (index < msg::Pa || index > msg::RI) return;
  // A payload shorter than the answer's table length would be decoded from bytes
  // that never arrived; such an answer is left alone.
  const int16_t total_length = MessageTable::total_length(index);
  if (total_length < static_cast<int16_t>(kFrameOverhead) ||
      payload.size() < static_cast<size_t>(total_length) - kFrameOverhead) {
    return;
  }
  switch (index) {
    case msg::Re:
      // The unit relays corrections in the receiver's own layout and table.
      decode_corrections(payload, model.corrections);
      return;
    case msg::RA:
      decode_self_test(payload, true, model.self_test);  // with the board byte
      return;
    default: {
      ByteReader r(payload);
      decode_answer(index, r, model.link_unit);
      return;
    }
  }
}

}  // namespace rx
