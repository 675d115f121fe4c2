// Link-unit answers: the P and R message families.
//
// Coordinates are kept as the unit sends them: signed 32-bit counts, milliarcseconds
// for latitude and longitude, hundredths of the coordinate system's unit (metres or
// feet) otherwise. Pages and logs scale them for display.
#include <algorithm>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "decode/decoders.h"
#include "link/message_table.h"

namespace rx {

namespace {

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

// An event's position joins the fix history when the unit reports it as latitude and
// longitude; the other coordinate systems have no common plane with the receiver's own
// fixes.
void store_event_fix(const LinkUnitState& unit, const ReferencePoint& reference,
                     FixHistory& fixes) {
  if (!event_is_geodetic(unit)) return;
  Fix fix;
  fix.latitude = mas_to_radians(unit.event_coord_1);
  fix.longitude = mas_to_radians(unit.event_coord_2);
  fix.height = unit.event_coord_3 * kCenti;
  fix.year = unit.event_year;
  fix.month = unit.event_month;
  fix.day = unit.event_day;
  fix.hour = unit.event_hour;
  fix.minutes = unit.event_minute;
  fix.seconds = unit.event_second + unit.event_millisecond * kMilli;
  fix.message = msg::Rn;
  fixes.add(fix);
  fixes.reference = reference;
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

}  // namespace

// The decoders of the link unit's answers in messages.def. Pc, Pd, Rz and RB carry
// nothing to keep; Re (corrections in the receiver's own layout) and RA (the self-test
// with a board byte) use the receiver's decoders.
namespace decoder {

void requested_position(const DecodeInput& in, Model& m) {  // Pa
  ByteReader r(in.payload);
  m.link_unit.destination_id = r.u16();
  decode_position_answer(r, m.link_unit);
}
void requested_extended_position(const DecodeInput& in, Model& m) {  // Pb
  ByteReader r(in.payload);
  m.link_unit.destination_id = r.u16();
  decode_extended_position_answer(r, m.link_unit);
}
void mail(const DecodeInput& in, Model& m) {  // Pe
  ByteReader r(in.payload);
  decode_mail(r, m.link_unit);
}
void unit_id(const DecodeInput& in, Model& m) {  // Ra
  ByteReader r(in.payload);
  m.link_unit.unit_id = r.u16();
}
void diff_correction(const DecodeInput& in, Model& m) {  // Rb
  ByteReader r(in.payload);
  m.link_unit.diff_correction = r.u8();  // 0 disabled
}
void link_alarm(const DecodeInput& in, Model& m) {  // Rc
  ByteReader r(in.payload);
  m.link_unit.link_alarm_mode = r.u8();
  m.link_unit.link_alarm_time = r.u8();
}
void differential_input(const DecodeInput& in, Model& m) {  // Rd
  ByteReader r(in.payload);
  decode_differential_input(r, m.link_unit);
}
void software_version(const DecodeInput& in, Model& m) {  // Rf
  ByteReader r(in.payload);
  m.link_unit.sw_version_major = r.u8();
  m.link_unit.sw_version_minor = r.u8();
}
void control_port(const DecodeInput& in, Model& m) {  // Rg
  ByteReader r(in.payload);
  m.link_unit.control_port = r.u8();  // 0 port A, otherwise B
}
void port_config(const DecodeInput& in, Model& m) {  // Rh
  ByteReader r(in.payload);
  read_port_bytes(r, m.link_unit.port_config);  // baud code, data and stop bits, parity
}
void radio_delay(const DecodeInput& in, Model& m) {  // Ri
  ByteReader r(in.payload);
  m.link_unit.radio_delay = r.u16();  // ms
}
void transmit_channel(const DecodeInput& in, Model& m) {  // Rj
  ByteReader r(in.payload);
  m.link_unit.transmit_channel_mode = r.u8();
  m.link_unit.receive_transmit = r.u8();  // 0..3: channels 1/1, 1/2, 2/1, 2/2
}
void coordinate_system(const DecodeInput& in, Model& m) {  // Rk
  ByteReader r(in.payload);
  m.link_unit.coordinate_system = r.u8();
}
void reference_point(const DecodeInput& in, Model& m) {  // Rl
  ByteReader r(in.payload);
  decode_reference_point(r, m.link_unit);
}
void event_input(const DecodeInput& in, Model& m) {  // Rm
  ByteReader r(in.payload);
  m.link_unit.event_input = r.u8();
}
void event_report(const DecodeInput& in, Model& m) {  // Rn
  ByteReader r(in.payload);
  decode_event_report(r, m.link_unit);
  store_event_fix(m.link_unit, in.options.reference, m.fixes);
}
void event_output(const DecodeInput& in, Model& m) {  // Ro
  ByteReader r(in.payload);
  decode_event_output(r, m.link_unit);
}
void control_output(const DecodeInput& in, Model& m) {  // Rp
  ByteReader r(in.payload);
  decode_control_output(r, m.link_unit);
}
void output_format(const DecodeInput& in, Model& m) {  // Rq
  ByteReader r(in.payload);
  read_port_pairs(r, m.link_unit.output_format, m.link_unit.output_rate);
}
void nmea_formats(const DecodeInput& in, Model& m) {  // Rr
  ByteReader r(in.payload);
  m.link_unit.nmea_formats = r.u8();  // bit 7 GGA, 6 GLL, 5 RMC, 4 GSA
}
void diff_output(const DecodeInput& in, Model& m) {  // Rs
  ByteReader r(in.payload);
  // Shares the per-port format with the differential input answer Rd.
  read_port_pairs(r, m.link_unit.diff_format, m.link_unit.sdop_rate);
}
void range_output(const DecodeInput& in, Model& m) {  // Rt
  ByteReader r(in.payload);
  read_port_pairs(r, m.link_unit.srop_format, m.link_unit.srop_rate);
}
void seop_format(const DecodeInput& in, Model& m) {  // Ru
  ByteReader r(in.payload);
  read_port_bytes(r, m.link_unit.seop_format);  // 0 polled, 1 continuous
}
void saop_format(const DecodeInput& in, Model& m) {  // Rv
  ByteReader r(in.payload);
  read_port_bytes(r, m.link_unit.saop_format);  // 0 polled, 1 continuous
}
void full_solution(const DecodeInput& in, Model& m) {  // Rw
  ByteReader r(in.payload);
  decode_full_solution(r, m.link_unit);
}
void position_answer(const DecodeInput& in, Model& m) {  // Rx
  ByteReader r(in.payload);
  decode_position_answer(r, m.link_unit);
}
void extended_position_answer(const DecodeInput& in, Model& m) {  // Ry
  ByteReader r(in.payload);
  decode_extended_position_answer(r, m.link_unit);
}
void height_reference(const DecodeInput& in, Model& m) {  // RC
  ByteReader r(in.payload);
  m.link_unit.height_reference = r.u8();  // 0 mean sea level, 1 ellipsoid
}
void utm_zone(const DecodeInput& in, Model& m) {  // RD
  ByteReader r(in.payload);
  m.link_unit.utm_zone = r.u8();
}
void state_plane_zone(const DecodeInput& in, Model& m) {  // RE
  ByteReader r(in.payload);
  m.link_unit.state_plane_zone = r.u8();
}
void antenna_height(const DecodeInput& in, Model& m) {  // RF
  ByteReader r(in.payload);
  m.link_unit.antenna_height = r.u8();  // m
}
void magnetic_variance(const DecodeInput& in, Model& m) {  // RG
  ByteReader r(in.payload);
  m.link_unit.magnetic_variance = r.s8();  // degrees
}
void call_sign(const DecodeInput& in, Model& m) {  // RH
  ByteReader r(in.payload);
  read_text(r, m.link_unit.call_sign);
}
void call_sign_transmittal(const DecodeInput& in, Model& m) {  // RI
  ByteReader r(in.payload);
  m.link_unit.call_sign_transmittal = r.u8();  // 0 disabled
}

}  // namespace decoder

}  // namespace rx
