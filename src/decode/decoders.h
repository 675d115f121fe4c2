#pragma once
// The decoders of each message family. decode_message hands each one the payload of a
// valid frame: the bytes from frame offset 4 up to, not including, the checksum, exactly
// as long as the message table says. Every decoder reads its fields through a ByteReader
// in wire order and stores them in the model; none draws or writes a file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "decode/decode.h"
#include "model/model.h"

namespace rx {

using Payload = std::span<const uint8_t>;

// What the decoder of a message is handed.
struct DecodeInput {
  int16_t index;
  std::span<const uint8_t> frame;  // the whole frame, "@@" first
  Payload payload;
  const DecodeOptions& options;
};

// The decoder column of link/messages.def: one function per name, storing the payload
// in the model. The answers with a family decoder below are handed on in decode.cpp;
// the link unit's are read in link_unit_messages.cpp.
namespace decoder {
#define RX_MESSAGE(id, total_length, editions, decoder_name, ...) \
  void decoder_name(const DecodeInput& input, Model& model);
#include "link/messages.def"
#undef RX_MESSAGE
}  // namespace decoder

// Scales of the wire fields: the doubles nearest to the decimal steps.
inline constexpr double kDeci = 0.1;
inline constexpr double kCenti = 0.01;
inline constexpr double kMilli = 0.001;
inline constexpr double kNano = 1e-9;

// Channel blocks in the 6- and 8-channel forms of a message.
inline constexpr size_t kSixChannels = 6;
inline constexpr size_t kEightChannels = 8;

// Wire DOP code (0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP) to the console's code (0 GDOP,
// 1 HDOP, 2 PDOP, 3 TDOP, 4 VDOP); nothing for any other wire value.
std::optional<uint16_t> console_dop_code(uint8_t wire_code);

// position.cpp: Ba / Ea and Bk / Ek.
void decode_position_status(Payload payload, size_t channel_count, const ReferencePoint& reference,
                            Model& model);
// Offsets of a position from the reference point on the receiver's datum ellipsoid, or
// on WGS-84 while the datum is unset (a or 1/f zero).
void compute_local_offsets(double latitude, double longitude, double height,
                           const ReferencePoint& reference, const ReceiverSettings& settings,
                           PositionStatus& position);
void decode_extended_solution(Payload payload, size_t channel_count, Model& model);

// parameters.cpp: the answers Aa..AJ, one decoder per identifier.
void decode_time_answer(Payload payload, PositionStatus& position);       // Aa
void decode_gmt_correction(Payload payload, ReceiverSettings& settings);  // Ab
void decode_date_answer(Payload payload, PositionStatus& position);       // Ac
void decode_latitude_answer(Payload payload, PositionStatus& position);   // Ad
void decode_longitude_answer(Payload payload, PositionStatus& position);  // Ae
void decode_height_answer(Payload payload, PositionStatus& position);     // Af
void decode_mask_angle(Payload payload, ReceiverSettings& settings);      // Ag
void decode_select_mode(Payload payload, ReceiverSettings& settings);     // Ah
void decode_manual_select(Payload payload, ReceiverSettings& settings);   // Ai
void decode_dop_type(Payload payload, ReceiverSettings& settings);        // Aj
void decode_dop_hysteresis(Payload payload, ReceiverSettings& settings);  // Ak
void decode_dop_threshold(Payload payload, ReceiverSettings& settings);   // Al, AC
void decode_ignore_list(Payload payload, ReceiverSettings& settings);     // Am
void decode_almanac_update(Payload payload, ReceiverSettings& settings);  // An
// Ao carries the datum number alone; Ap adds the user ellipsoid and shifts.
void decode_datum(Payload payload, bool user_datum, ReceiverSettings& settings);  // Ao, Ap
void decode_ionospheric_correction(Payload payload, ReceiverSettings& settings);  // Aq
void decode_fix_type(Payload payload, const DecodeOptions& options,
                     ReceiverSettings& settings);                                 // Ar
void decode_position_hold_position(Payload payload, ReceiverSettings& settings);  // As
void decode_position_hold(Payload payload, ReceiverSettings& settings);           // At
void decode_altitude_hold_height(Payload payload, ReceiverSettings& settings);    // Au
void decode_altitude_hold(Payload payload, ReceiverSettings& settings);           // Av
void decode_utc_correction(Payload payload, ReceiverSettings& settings);          // Aw
void decode_epoch_offset(Payload payload, ReceiverSettings& settings);            // Ax
void decode_pps_offset(Payload payload, ReceiverSettings& settings);              // Ay
void decode_pps_delay(Payload payload, ReceiverSettings& settings);               // Az
void decode_ephemeris_hold(Payload payload, ReceiverSettings& settings);          // AA
void decode_application_type(Payload payload, ReceiverSettings& settings);        // AB
void decode_delay_thresholds(Payload payload, ReceiverSettings& settings);        // AD
void decode_output_alignment(Payload payload, ReceiverSettings& settings);        // AE
void decode_high_res_mask(Payload payload, ReceiverSettings& settings);           // AF
void decode_raim_isolation(Payload payload, ReceiverSettings& settings);          // AG
void decode_flight_phase(Payload payload, ReceiverSettings& settings);            // AH
void decode_raim_alarm_limit(Payload payload, ReceiverSettings& settings);        // AI
void decode_differential_timeout(Payload payload, ReceiverSettings& settings);    // AJ

// satellites.cpp: Bb, Bc / Ec and Cd / Fd.
// The list is stamped with the time of `position`, the last position before it.
void decode_visible_satellites(Payload payload, const PositionStatus& position,
                               SatelliteVisibility& visibility);
void decode_dop_table(Payload payload, size_t satellites_per_combination, DopTable& table);
void decode_satellite_selection(Payload payload, size_t channel_count,
                                SatelliteSelectionInfo& selection);

// ranges.cpp: Bg / Eg, Ce (and the link unit's Re) and Bj.
void decode_range_data(Payload payload, size_t channel_count, Model& model);
void decode_corrections(Payload payload, CorrectionTable& corrections);
void decode_leap_second(Payload payload, LeapSecondStatus& leap_second);

// The P and R families (Pa..RI) through their rows' decoders; stores nothing for an
// index outside them or a payload shorter than the answer's table length.
void decode_link_unit(int16_t index, Payload payload, Model& model);

}  // namespace rx
