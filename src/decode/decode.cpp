/*
 * Routes a received message to the decoder for its kind and names the parts of the model that
 * decoder may fill. The small functions in namespace decoder give the family decoders one common
 * signature, and a table built from messages.def holds a pointer to one of them for each message
 * index. decode_message cuts the payload out of a whole frame, while decode_link_unit takes a
 * payload that is already cut. Both compare the length with the message table before they call
 * through the pointer, so a short message leaves the model unchanged.
 */
#include "decode/decode.h"

#include <array>

#include "decode/almanac.h"
#include "decode/decoders.h"
#include "decode/navigation.h"
#include "decode/receiver_state.h"
#include "link/message_table.h"

namespace rx {

namespace {

inline constexpr size_t kPayloadOffset = 4;  // behind "@@" and the identifier
// Two bytes each for "@@", the identifier and CR LF, and one for the checksum. The 16 payload
// bytes of Bd, two 8-byte summaries, thus make a frame of 23.
inline constexpr size_t kFrameOverhead = 7;  // "@@", identifier, checksum, CR LF

// The two threshold answers share one decoder and one settings record; these values record which
// of them came last.
inline constexpr uint16_t kThreshold3DTo2D = 0;
inline constexpr uint16_t kThreshold2DTo0D = 1;

}  // namespace

// The decoders of messages.def that hand the payload to their family's decoder with the
// model records it fills.
namespace decoder {

// The table is called without a null test, so a message with nothing to decode still needs a
// function to point to.
void none(const DecodeInput&, Model&) {}  // shown or recorded only

// Parameter answers.
void time_answer(const DecodeInput& in, Model& m) {
  // Time, date, latitude, longitude and height arrive as separate answers but go to the same
  // position record, so its fields can come from different messages.
  decode_time_answer(in.payload, m.position);
}
void gmt_correction(const DecodeInput& in, Model& m) {
  decode_gmt_correction(in.payload, m.settings);
}
void date_answer(const DecodeInput& in, Model& m) {
  decode_date_answer(in.payload, m.position);
}
void latitude_answer(const DecodeInput& in, Model& m) {
  decode_latitude_answer(in.payload, m.position);
}
void longitude_answer(const DecodeInput& in, Model& m) {
  decode_longitude_answer(in.payload, m.position);
}
void height_answer(const DecodeInput& in, Model& m) {
  decode_height_answer(in.payload, m.position);
}
void mask_angle(const DecodeInput& in, Model& m) {
  decode_mask_angle(in.payload, m.settings);
}
void select_mode(const DecodeInput& in, Model& m) {
  decode_select_mode(in.payload, m.settings);
}
void manual_select(const DecodeInput& in, Model& m) {
  decode_manual_select(in.payload, m.settings);
}
void dop_type(const DecodeInput& in, Model& m) {
  decode_dop_type(in.payload, m.settings);
}
void dop_hysteresis(const DecodeInput& in, Model& m) {
  decode_dop_hysteresis(in.payload, m.settings);
}
void dop_threshold_3d_to_2d(const DecodeInput& in, Model& m) {
  decode_dop_threshold(in.payload, m.settings);
  // Set here because decode_dop_threshold is not told which answer it is reading. It comes after
  // the call, so this value stands whatever the decoder does.
  m.settings.dop_threshold_kind = kThreshold3DTo2D;
}
void ignore_list(const DecodeInput& in, Model& m) {
  decode_ignore_list(in.payload, m.settings);
}
void almanac_update(const DecodeInput& in, Model& m) {
  decode_almanac_update(in.payload, m.settings);
}
void datum(const DecodeInput& in, Model& m) {
  // The flag is what separates this answer from the user datum below; both go through decode_datum
  // into the settings.
  decode_datum(in.payload, false, m.settings);
}
void user_datum(const DecodeInput& in, Model& m) {
  decode_datum(in.payload, true, m.settings);
}
void ionospheric_correction(const DecodeInput& in, Model& m) {
  decode_ionospheric_correction(in.payload, m.settings);
}
void fix_type(const DecodeInput& in, Model& m) {
  // One of the few wrappers that pass on options: the result can depend on the caller's choice as
  // well as on the payload.
  decode_fix_type(in.payload, in.options, m.settings);
}
void position_hold_position(const DecodeInput& in, Model& m) {
  decode_position_hold_position(in.payload, m.settings);
}
void position_hold(const DecodeInput& in, Model& m) {
  decode_position_hold(in.payload, m.settings);
}
void altitude_hold_height(const DecodeInput& in, Model& m) {
  decode_altitude_hold_height(in.payload, m.settings);
}
void altitude_hold(const DecodeInput& in, Model& m) {
  decode_altitude_hold(in.payload, m.settings);
}
void utc_correction(const DecodeInput& in, Model& m) {
  decode_utc_correction(in.payload, m.settings);
}
void epoch_offset(const DecodeInput& in, Model& m) {
  decode_epoch_offset(in.payload, m.settings);
}
void pps_offset(const DecodeInput& in, Model& m) {
  decode_pps_offset(in.payload, m.settings);
}
void pps_delay(const DecodeInput& in, Model& m) {
  decode_pps_delay(in.payload, m.settings);
}
void ephemeris_hold(const DecodeInput& in, Model& m) {
  decode_ephemeris_hold(in.payload, m.settings);
}
void application_type(const DecodeInput& in, Model& m) {
  decode_application_type(in.payload, m.settings);
}
void dop_threshold_2d_to_0d(const DecodeInput& in, Model& m) {
  decode_dop_threshold(in.payload, m.settings);
  m.settings.dop_threshold_kind = kThreshold2DTo0D;
}
void delay_thresholds(const DecodeInput& in, Model& m) {
  decode_delay_thresholds(in.payload, m.settings);
}
void output_alignment(const DecodeInput& in, Model& m) {
  decode_output_alignment(in.payload, m.settings);
}
void high_res_mask(const DecodeInput& in, Model& m) {
  decode_high_res_mask(in.payload, m.settings);
}
void raim_isolation(const DecodeInput& in, Model& m) {
  decode_raim_isolation(in.payload, m.settings);
}
void flight_phase(const DecodeInput& in, Model& m) {
  decode_flight_phase(in.payload, m.settings);
}
void raim_alarm_limit(const DecodeInput& in, Model& m) {
  decode_raim_alarm_limit(in.payload, m.settings);
}
void differential_timeout(const DecodeInput& in, Model& m) {
  decode_differential_timeout(in.payload, m.settings);
}

// Position, satellites, almanac, ranges, in their 6- and 8-channel forms.
void position_6(const DecodeInput& in, Model& m) {
  // The channel count comes from the kind of message, so the wrapper supplies it. The whole model
  // is passed, not a single record.
  decode_position_status(in.payload, kSixChannels, in.options.reference, m);
}
void position_8(const DecodeInput& in, Model& m) {
  decode_position_status(in.payload, kEightChannels, in.options.reference, m);
}
void visible_satellites(const DecodeInput& in, Model& m) {
  decode_visible_satellites(in.payload, m.position, m.visibility);
}
void dop_table_6(const DecodeInput& in, Model& m) {
  decode_dop_table(in.payload, kSixChannels, m.dop_table);
}
void dop_table_8(const DecodeInput& in, Model& m) {
  decode_dop_table(in.payload, kEightChannels, m.dop_table);
}
void almanac_status(const DecodeInput& in, Model& m) {
  decode_almanac_status(in.payload, m.almanac_status);
}
void subframe(const DecodeInput& in, Model& m) {
  // decode_subframe stores nothing from a payload below 2 + 8 * 3 = 26 bytes, so a one-byte
  // acknowledgement can share this entry.
  decode_subframe(in.payload, m.subframe);
}
void ephemeris(const DecodeInput& in, Model& m) {
  // The first payload byte picks the slot, so satellites do not overwrite one another; the 72
  // bytes behind it are the block.
  decode_ephemeris(in.payload, m.ephemeris);
}
void range_data_6(const DecodeInput& in, Model& m) {
  decode_range_data(in.payload, kSixChannels, m);
}
void range_data_8(const DecodeInput& in, Model& m) {
  decode_range_data(in.payload, kEightChannels, m);
}
void leap_second(const DecodeInput& in, Model& m) {
  decode_leap_second(in.payload, m.leap_second);
}
void extended_solution_6(const DecodeInput& in, Model& m) {
  decode_extended_solution(in.payload, kSixChannels, m);
}
void extended_solution_8(const DecodeInput& in, Model& m) {
  decode_extended_solution(in.payload, kEightChannels, m);
}

// Tests, selection, corrections, receiver state, beacons.
void self_test(const DecodeInput& in, Model& m) {
  // False means that the payload has no board byte; link_unit_self_test passes true and fills the
  // same record.
  decode_self_test(in.payload, false, m.self_test);
}
void selection_6(const DecodeInput& in, Model& m) {
  decode_satellite_selection(in.payload, kSixChannels, m.selection);
}
void selection_8(const DecodeInput& in, Model& m) {
  decode_satellite_selection(in.payload, kEightChannels, m.selection);
}
void corrections(const DecodeInput& in, Model& m) {
  decode_corrections(in.payload, m.corrections);
}
void receiver_mode(const DecodeInput& in, Model& m) {
  decode_receiver_mode(in.payload, m.receiver_mode);
}
void almanac_subframe_received(const DecodeInput& in, Model& m) {
  // Replaces the subframe and page numbers in the record that subframe fills, but not its data
  // words. After this notice the numbers and the words may belong to different pages.
  decode_almanac_subframe_received(in.payload, m.subframe);
}
void identification(const DecodeInput& in, Model& m) {
  // Takes the frame instead of the payload. decode_link_unit leaves the frame empty, so this
  // decoder depends on being reached through decode_message.
  decode_identification(in.frame, m.id_frame);  // kept whole
}
void beacon_status(const DecodeInput& in, Model& m) {
  decode_beacon_status(in.payload, m.beacon_status);
}
void beacon_answer(const DecodeInput& in, Model& m) {
  // Shares the status record with beacon_status, and is the one wrapper here that also hands over
  // the directory.
  decode_beacon_answer(in.payload, m.beacon_status, m.beacon_directory);
}

// Factory tests and channel control logic.
void factory_test(const DecodeInput& in, Model& m) {
  decode_factory_test(in.payload, m.factory_test);
}
void satellite_offset(const DecodeInput& in, Model& m) {
  decode_satellite_offset(in.payload, m.satellite_offset);
}
void channel_logic_1(const DecodeInput& in, Model& m) {
  // Both channel logic messages go to one record, each through its own decoder.
  decode_channel_logic_1(in.payload, m.channel_logic);
}
void channel_logic_2(const DecodeInput& in, Model& m) {
  decode_channel_logic_2(in.payload, m.channel_logic);
}

// Waypoints, routes and navigation.
void waypoint(const DecodeInput& in, Model& m) {
  decode_waypoint(in.payload, m.waypoint);
}
void leg(const DecodeInput& in, Model& m) {
  decode_leg(in.payload, m.waypoint);
}
void deleted_waypoint(const DecodeInput& in, Model& m) {
  decode_deleted_waypoint(in.payload, m.waypoint);
}
void route_waypoint(const DecodeInput& in, Model& m) {
  // Route messages that carry a waypoint get both records, so they can change the waypoint that
  // the plain waypoint messages fill.
  decode_route_waypoint(in.payload, m.waypoint, m.route);
}
void inserted_waypoint(const DecodeInput& in, Model& m) {
  decode_inserted_waypoint(in.payload, m.waypoint, m.route);
}
void route(const DecodeInput& in, Model& m) {
  decode_route(in.payload, m.route);
}
void deleted_route(const DecodeInput& in, Model& m) {
  decode_deleted_route(in.payload, m.route);
}
void library_status(const DecodeInput& in, Model& m) {
  decode_library_status(in.payload, m.library);
}
void full_navigation(const DecodeInput& in, Model& m) {
  // The full and the plain navigation message share one record, so a reader of m.navigation sees
  // the result of both.
  decode_full_navigation(in.payload, m.navigation);
}
void navigation(const DecodeInput& in, Model& m) {
  decode_navigation(in.payload, m.navigation);
}

// The link unit's self-test carries a board byte.
void link_unit_self_test(const DecodeInput& in, Model& m) {
  decode_self_test(in.payload, true, m.self_test);
}

}  // namespace decoder

namespace {

using Decoder = void (*)(const DecodeInput&, Model&);

// The order of messages.def is the message index, so a line moved there moves its decoder too. A
// new line needs a function of the given name in namespace decoder, or the table does not compile.
// More lines than kMessageCount also fail to compile, while fewer would leave null pointers at the
// end.
constexpr std::array<Decoder, kMessageCount> kDecoders = {
#define RX_MESSAGE(id, total_length, editions, decoder_name, ...) &decoder::decoder_name,
#include "link/messages.def"
#undef RX_MESSAGE
};

}  // namespace

// The frame must start at "@@", since the payload is found by its offset alone; neither the
// identifier nor the checksum is looked at here.
void decode_message(int16_t index, std::span<const uint8_t> frame, Model& model,
                    const DecodeOptions& options) {
  const int16_t total_length = MessageTable::total_length(index);
  // A frame shorter than its table length would be decoded from bytes that never
  // arrived; such a frame is left alone.
  if (total_length < static_cast<int16_t>(kFrameOverhead) ||
      frame.size() < static_cast<size_t>(total_length)) {
    // A total below 7 ends here as well: taking the overhead from it in unsigned arithmetic would
    // wrap to a huge payload length.
    return;
  }
  // The payload is sized by the table, not by the span: a total of 23 gives 16 bytes from offset
  // 4. Extra bytes behind the frame stay out of the payload, though in.frame still includes them.
  const DecodeInput input{
      .index = index,
      .frame = frame,
      .payload = frame.subspan(kPayloadOffset, static_cast<size_t>(total_length) - kFrameOverhead),
      .options = options,
  };
  kDecoders[static_cast<size_t>(index)](input, model);
}

// For answers that come without the "@@" framing.
void decode_link_unit(int16_t index, Payload payload, Model& model) {
  // Relies on the indices from Pa to RI being consecutive in the table. The same test keeps the
  // index within kDecoders.
  if (index < msg::Pa || index > msg::RI) return;
  // A payload shorter than the answer's table length would be decoded from bytes
  // that never arrived; such an answer is left alone.
  const int16_t total_length = MessageTable::total_length(index);
  // The table counts the framing, so it is taken off before comparing. A total below 7 would wrap
  // to a huge number and the answer would be refused. A longer payload passes whole, where
  // decode_message would trim it.
  if (payload.size() < static_cast<size_t>(total_length) - kFrameOverhead) return;
  // These answers are decoded with the default options, as the caller has no way to pass others.
  static constexpr DecodeOptions kOptions{};
  const DecodeInput input{.index = index, .frame = {}, .payload = payload, .options = kOptions};
  kDecoders[static_cast<size_t>(index)](input, model);
}

}  // namespace rx
