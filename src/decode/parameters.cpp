// Parameter answers Aa..AJ: the value now in force after a setting or a query.
#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "decode/decoders.h"

namespace rx {

namespace {

inline constexpr uint8_t kLastDatumNumber = 51;
inline constexpr uint8_t kManualChannels = 8;
inline constexpr int kIgnoreMaskSvids = 32;

// An enable/disable answer is kept only when it is 0 or 1; any other byte leaves the
// previous value in force.
void store_switch(uint8_t value, uint16_t& field) {
  if (value == 0 || value == 1) field = value;
}

}  // namespace

// The wire and the console number the DOP types differently: 1 and 2 change places, and so do 3
// and 4, so a wire 1 (PDOP) is stored as 2. An unknown code gives nullopt, and the callers here
// and in the satellite decoders then keep the code they had.
std::optional<uint16_t> console_dop_code(uint8_t wire_code) {
  switch (wire_code) {
    case 0:
      return 0;  // GDOP
    case 1:
      return 2;  // PDOP
    case 2:
      return 1;  // HDOP
    case 3:
      return 4;  // VDOP
    case 4:
      return 3;  // TDOP
    default:
      return std::nullopt;
  }
}

// Drops any fraction of a second that decode_position_status had stored, and leaves the date
// alone.
void decode_time_answer(Payload payload, PositionStatus& position) {
  ByteReader r(payload);
  position.hour = r.u8();
  position.minutes = r.u8();
  position.seconds = r.u8();  // whole seconds; the answer has no fraction
}

// The sign is stored apart from the hours: bytes 1, 5, 30 give sign -1, hours -5 and minutes 30.
// The minutes stay positive, so for minus half an hour (1, 0, 30) the hours are 0 and only
// gmt_sign shows the direction.
void decode_gmt_correction(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  const uint8_t negative = r.u8();  // 0 = positive offset
  const uint8_t hours = r.u8();
  settings.gmt_minutes = r.u8();
  settings.gmt_sign = negative == 0 ? 1 : -1;
  settings.gmt_hours = static_cast<int8_t>(negative == 0 ? hours : -hours);
}

void decode_date_answer(Payload payload, PositionStatus& position) {
  ByteReader r(payload);
  position.month = r.u8();
  position.day = r.u8();
  position.year = r.u16();
}

void decode_latitude_answer(Payload payload, PositionStatus& position) {
  ByteReader r(payload);
  position.latitude = mas_to_radians(r.s32());  // milliarcseconds
}

void decode_longitude_answer(Payload payload, PositionStatus& position) {
  ByteReader r(payload);
  position.longitude = mas_to_radians(r.s32());  // milliarcseconds
}

void decode_height_answer(Payload payload, PositionStatus& position) {
  ByteReader r(payload);
  position.height = r.s32() * kCenti;      // cm above the ellipsoid
  position.height_msl = r.s32() * kCenti;  // cm above mean sea level
}

void decode_mask_angle(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.mask_angle = r.u8();  // degrees
}

void decode_select_mode(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.select_mode = r.u8();  // 0 automatic, 1 manual, other highest
  // The ignore list applies to manual selection only; any other mode drops it.
  if (settings.select_mode != 1) settings.ignore_flags.fill(0);
}

// Clears the whole list before storing, so at most one channel holds a satellite afterwards.
// Channel 3 goes to index 2; channel 0 or one above 8 leaves the list all zero.
void decode_manual_select(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  const uint8_t channel = r.u8();  // 1..8
  const uint8_t svid = r.u8();
  settings.manual_select.fill(0);
  if (channel >= 1 && channel <= kManualChannels) settings.manual_select[channel - 1] = svid;
}

void decode_dop_type(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  if (auto code = console_dop_code(r.u8())) settings.dop_type_setting = *code;
}

void decode_dop_hysteresis(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.dop_hysteresis = r.u16() * kDeci;  // 0.1
}

void decode_dop_threshold(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.dop_threshold = r.u16() * kDeci;  // 0.1
}

void decode_ignore_list(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  if (r.u8() != 0) return;        // only form 0 carries the list
  const uint32_t mask = r.u32();  // bit 31 = SVID 32 .. bit 0 = SVID 1
  for (int svid = 1; svid <= kIgnoreMaskSvids; ++svid) {
    // Flags are indexed by the SVID itself, so index 0 is not written and the array must reach
    // index 32. A mask of 0x00000005 sets SVIDs 1 and 3 and clears the other thirty.
    settings.ignore_flags[svid] = static_cast<uint16_t>((mask >> (svid - 1)) & 1u);
  }
}

void decode_almanac_update(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.almanac_update);
}

// A number above 51 drops the whole answer before any setting changes. The ellipsoid and shifts
// are read only when user_datum is set; otherwise just the number is replaced.
void decode_datum(Payload payload, bool user_datum, ReceiverSettings& settings) {
  ByteReader r(payload);
  const uint8_t number = r.u8();
  if (number > kLastDatumNumber) return;
  settings.datum_number = number;
  if (!user_datum) return;
  // Each read moves the reader on, so the parts are taken in wire order by separate statements;
  // inside one sum the operands could be evaluated in either order.
  const uint32_t sma_m = r.u24();                    // whole metres
  const uint16_t sma_mm = r.u16();                   // 0.001 m
  const uint16_t inv_flattening = r.u16();           // whole part
  const uint32_t inv_flattening_fraction = r.u32();  // 1e-9
  // 6378206 m and 400 mm give 6378206.4 m; likewise 298 and a fraction of 257223563 give
  // 298.257223563. If either result is zero, compute_local_offsets puts the WGS 84 ellipsoid in
  // its place and clears the shifts.
  settings.datum_sma = sma_m + sma_mm * kMilli;
  settings.datum_inv_flattening = inv_flattening + inv_flattening_fraction * kNano;
  settings.datum_dx = r.s16() * kDeci;  // 0.1 m
  settings.datum_dy = r.s16() * kDeci;  // 0.1 m
  settings.datum_dz = r.s16() * kDeci;  // 0.1 m
}

void decode_ionospheric_correction(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.ionospheric_correction);
}

void decode_fix_type(Payload payload, const DecodeOptions& options, ReceiverSettings& settings) {
  ByteReader r(payload);
  const uint8_t wire = r.u8();  // bit 7 is not part of the fix type
  // A wire byte of 0x81 shows the difference: masked it is 1 and is stored; taken whole it is 129,
  // which store_switch refuses, so the earlier fix type stays.
  store_switch(options.fix_type_whole_byte ? wire : static_cast<uint8_t>(wire & 0x7F),
               settings.fix_type);
}

// Sets only the coordinates; whether the hold is on arrives separately, in decode_position_hold. A
// height of 12345 cm is stored as 123.45 m.
void decode_position_hold_position(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.hold_latitude = mas_to_radians(r.s32());   // milliarcseconds
  settings.hold_longitude = mas_to_radians(r.s32());  // milliarcseconds
  settings.hold_height = r.s32() * kCenti;            // cm
  settings.hold_height_type = r.u8();                 // 0 GPS, other MSL
}

void decode_position_hold(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.position_hold);
}

void decode_altitude_hold_height(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.altitude_hold_height = r.s32() * kCenti;  // cm
  settings.altitude_hold_height_type = r.u8();       // 0 GPS, other MSL
}

void decode_altitude_hold(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.altitude_hold);
}

void decode_utc_correction(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.utc_correction);
}

void decode_epoch_offset(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.epoch_offset = r.u16();  // raw count
}

void decode_pps_offset(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.pps_offset = r.u32();  // ns
}

void decode_pps_delay(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.pps_delay = r.u32();  // ns
}

void decode_ephemeris_hold(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.ephemeris_hold);
}

void decode_application_type(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.application_type = r.u8();  // 0 air .. 4 static
}

void decode_delay_thresholds(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.fix_delay_threshold = r.u8();
  settings.correction_delay_threshold = r.u8();
}

// Stored unchecked, unlike the answers that pass through store_switch, so the field can hold
// values other than 0 and 1.
void decode_output_alignment(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.output_alignment = r.u8();  // 1 enabled
}

// A count of 55 becomes 5.5 degrees, where decode_mask_angle takes whole degrees only.
void decode_high_res_mask(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.high_res_mask = r.u16() * kDeci;  // 0.1 degree
}

void decode_raim_isolation(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  store_switch(r.u8(), settings.raim_isolation);
}

void decode_flight_phase(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.flight_phase = r.u8();  // 0 en route, 1 terminal, other approach; widened
}

void decode_raim_alarm_limit(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.raim_alarm_limit = r.u16() * kDeci;  // 0.1
}

void decode_differential_timeout(Payload payload, ReceiverSettings& settings) {
  ByteReader r(payload);
  settings.differential_timeout = r.u8();
}

}  // namespace rx
