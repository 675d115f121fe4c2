#include "decode/decode.h"

#include "decode/almanac.h"
#include "decode/decoders.h"
#include "decode/navigation.h"
#include "decode/receiver_state.h"
#include "link/message_table.h"

namespace rx {

namespace {

inline constexpr size_t kPayloadOffset = 4;  // behind "@@" and the identifier
inline constexpr size_t kFrameOverhead = 7;  // "@@", identifier, checksum, CR LF

inline constexpr uint16_t kThreshold3DTo2D = 0;
inline constexpr uint16_t kThreshold2DTo0D = 1;

}  // namespace

void decode_message(int16_t index, std::span<const uint8_t> frame, Model& model,
                    const DecodeOptions& options) {
  const int16_t total_length = MessageTable::total_length(index);
  // A frame shorter than its table length would be decoded from bytes that never
  // arrived; such a frame is left alone.
  if (total_length < static_cast<int16_t>(kFrameOverhead) ||
      frame.size() < static_cast<size_t>(total_length)) {
    return;
  }
  const Payload payload =
      frame.subspan(kPayloadOffset, static_cast<size_t>(total_length) - kFrameOverhead);

  switch (index) {
    // Parameter answers.
    case msg::Aa:
      decode_time_answer(payload, model.position);
      break;
    case msg::Ab:
      decode_gmt_correction(payload, model.settings);
      break;
    case msg::Ac:
      decode_date_answer(payload, model.position);
      break;
    case msg::Ad:
      decode_latitude_answer(payload, model.position);
      break;
    case msg::Ae:
      decode_longitude_answer(payload, model.position);
      break;
    case msg::Af:
      decode_height_answer(payload, model.position);
      break;
    case msg::Ag:
      decode_mask_angle(payload, model.settings);
      break;
    case msg::Ah:
      decode_select_mode(payload, model.settings);
      break;
    case msg::Ai:
      decode_manual_select(payload, model.settings);
      break;
    case msg::Aj:
      decode_dop_type(payload, model.settings);
      break;
    case msg::Ak:
      decode_dop_hysteresis(payload, model.settings);
      break;
    case msg::Al:
      decode_dop_threshold(payload, model.settings);
      model.settings.dop_threshold_kind = kThreshold3DTo2D;
      break;
    case msg::Am:
      decode_ignore_list(payload, model.settings);
      break;
    case msg::An:
      decode_almanac_update(payload, model.settings);
      break;
    case msg::Ao:
      decode_datum(payload, false, model.settings);
      break;
    case msg::Ap:
      decode_datum(payload, true, model.settings);
      break;
    case msg::Aq:
      decode_ionospheric_correction(payload, model.settings);
      break;
    case msg::Ar:
      decode_fix_type(payload, options, model.settings);
      break;
    case msg::As:
      decode_position_hold_position(payload, model.settings);
      break;
    case msg::At:
      decode_position_hold(payload, model.settings);
      break;
    case msg::Au:
      decode_altitude_hold_height(payload, model.settings);
      break;
    case msg::Av:
      decode_altitude_hold(payload, model.settings);
      break;
    case msg::Aw:
      decode_utc_correction(payload, model.settings);
      break;
    case msg::Ax:
      decode_epoch_offset(payload, model.settings);
      break;
    case msg::Ay:
      decode_pps_offset(payload, model.settings);
      break;
    case msg::Az:
      decode_pps_delay(payload, model.settings);
      break;
    case msg::AA:
      decode_ephemeris_hold(payload, model.settings);
      break;
    case msg::AB:
      decode_application_type(payload, model.settings);
      break;
    case msg::AC:
      decode_dop_threshold(payload, model.settings);
      model.settings.dop_threshold_kind = kThreshold2DTo0D;
      break;
    case msg::AD:
      decode_delay_thresholds(payload, model.settings);
      break;
    case msg::AE:
      decode_output_alignment(payload, model.settings);
      break;
    case msg::AF:
      decode_high_res_mask(payload, model.settings);
      break;
    case msg::AG:
      decode_raim_isolation(payload, model.settings);
      break;
    case msg::AH:
      decode_flight_phase(payload, model.settings);
      break;
    case msg::AI:
      decode_raim_alarm_limit(payload, model.settings);
      break;
    case msg::AJ:
      decode_differential_timeout(payload, model.settings);
      break;

    // Position, satellites, almanac, ranges.
    case msg::Ba:
      decode_position_status(payload, kSixChannels, options.reference, model);
      break;
    case msg::Bb:
      decode_visible_satellites(payload, model.visibility);
      break;
    case msg::Bc:
      decode_dop_table(payload, kSixChannels, model.dop_table);
      break;
    case msg::Bd:
      decode_almanac_status(payload, model.almanac_status);
      break;
    case msg::Be:
    case msg::Cb:
      decode_subframe(payload, model.subframe);
      break;
    case msg::Bf:
    case msg::Cc:
      decode_ephemeris(payload, model.ephemeris);
      break;
    case msg::Bg:
      decode_range_data(payload, kSixChannels, model);
      break;
    case msg::Bh:
    case msg::Bi:
      decode_link_unit(index, payload, model);
      break;
    case msg::Bj:
      decode_leap_second(payload, model.leap_second);
      break;
    case msg::Bk:
      decode_extended_solution(payload, kSixChannels, model);
      break;
    case msg::Bl:
    case msg::Bz:
      break;  // shown and recorded only

    // Tests, selection, corrections, receiver state.
    case msg::Ca:
      decode_self_test(payload, false, model.self_test);
      break;
    case msg::Cd:
      decode_satellite_selection(payload, kSixChannels, model.selection);
      break;
    case msg::Ce:
      decode_corrections(payload, model.corrections);
      break;
    case msg::Cf:
    case msg::Ck:
      decode_link_unit(index, payload, model);
      break;
    case msg::Cg:
      decode_receiver_mode(payload, model.receiver_mode);
      break;
    case msg::Ch:
      decode_almanac_subframe_received(payload, model.subframe);
      break;
    case msg::Cj:
      decode_identification(frame, model.id_frame);  // kept whole
      break;
    case msg::Db:
      decode_beacon_status(payload, model.beacon_status);
      break;
    case msg::Dd:
      decode_beacon_answer(payload, model.beacon_status, model.beacon_directory);
      break;

    // Eight-channel forms.
    case msg::Ea:
      decode_position_status(payload, kEightChannels, options.reference, model);
      break;
    case msg::Ec:
      decode_dop_table(payload, kEightChannels, model.dop_table);
      break;
    case msg::Eg:
      decode_range_data(payload, kEightChannels, model);
      break;
    case msg::Ek:
      decode_extended_solution(payload, kEightChannels, model);
      break;
    case msg::Fa:
      decode_self_test(payload, false, model.self_test);
      break;
    case msg::Fd:
      decode_satellite_selection(payload, kEightChannels, model.selection);
      break;

    // Factory tests and channel control logic.
    case msg::Ta:
      decode_factory_test(payload, model.factory_test);
      break;
    case msg::Tb:
      decode_satellite_offset(payload, model.satellite_offset);
      break;
    case msg::Tc:
      decode_channel_logic_1(payload, model.channel_logic);
      break;
    case msg::Td:
      decode_channel_logic_2(payload, model.channel_logic);
      break;

    // Waypoints, routes and navigation.
    case msg::Wa:
      decode_waypoint(payload, model.waypoint);
      break;
    case msg::Wc:
      decode_leg(payload, model.waypoint);
      break;
    case msg::Wd:
      decode_deleted_waypoint(payload, model.waypoint);
      break;
    case msg::Wf:
    case msg::Wh:
      decode_route_waypoint(payload, model.waypoint, model.route);
      break;
    case msg::Wg:
      decode_inserted_waypoint(payload, model.waypoint, model.route);
      break;
    case msg::Wi:
      decode_route(payload, model.route);
      break;
    case msg::Wk:
      decode_deleted_route(payload, model.route);
      break;
    case msg::Wx:
      decode_library_status(payload, model.library);
      break;
    case msg::Wy:
      decode_full_navigation(payload, model.navigation);
      break;
    case msg::Wz:
      decode_navigation(payload, model.navigation);
      break;
    case msg::Wb:
    case msg::We:
    case msg::Wj:
    case msg::Wl:
      decode_link_unit(index, payload, model);
      break;

    // Pa..RI, the link unit's answers; its self-test carries a board byte.
    case msg::RA:
      decode_self_test(payload, true, model.self_test);
      break;
    default:
      decode_link_unit(index, payload, model);
      break;
  }
}

}  // namespace rx
