#pragma once
// Handlers of the keyword commands that build receiver messages, by family. Each reads
// the words, stores what it parsed in CommandSettings, chooses the form of the message
// (the setting, or the query when the line did not give the values) and returns the
// length of the frame its encoder built in that form.
#include <cstdint>

#include "commands/command_context.h"
#include "commands/frame_form.h"

namespace rx {

// Time, date and position commands (commands/time_position.cpp).
uint16_t handle_time(CommandContext& context);
uint16_t handle_gmt(CommandContext& context);
uint16_t handle_date(CommandContext& context);
uint16_t handle_lat(CommandContext& context);
uint16_t handle_lon(CommandContext& context);
uint16_t handle_hgt(CommandContext& context);
uint16_t handle_php(CommandContext& context);
uint16_t handle_ph(CommandContext& context);
uint16_t handle_ahp(CommandContext& context);
uint16_t handle_ah(CommandContext& context);
uint16_t handle_utc(CommandContext& context);
uint16_t handle_epoch(CommandContext& context);
uint16_t handle_ppsoff(CommandContext& context);
uint16_t handle_ppsdelay(CommandContext& context);
uint16_t handle_datum(CommandContext& context);
uint16_t handle_udatum(CommandContext& context);
uint16_t handle_refpt(CommandContext& context);

// Satellite selection, DOP and integrity commands (commands/selection.cpp).
uint16_t handle_mask(CommandContext& context);
uint16_t handle_sm(CommandContext& context);
uint16_t handle_ss(CommandContext& context);
uint16_t handle_doptype(CommandContext& context);
uint16_t handle_dophys(CommandContext& context);
uint16_t handle_dopthr(CommandContext& context);
uint16_t handle_dopmask(CommandContext& context);
uint16_t handle_ignore(CommandContext& context);
uint16_t handle_hr_mask(CommandContext& context);
uint16_t handle_isolate(CommandContext& context);
uint16_t handle_flight(CommandContext& context);
uint16_t handle_limit(CommandContext& context);

// Receiver option commands (commands/options.cpp).
uint16_t handle_almhold(CommandContext& context);
uint16_t handle_ion(CommandContext& context);
uint16_t handle_fix(CommandContext& context);
uint16_t handle_ephhold(CommandContext& context);
uint16_t handle_aptype(CommandContext& context);
uint16_t handle_corthr(CommandContext& context);
uint16_t handle_align(CommandContext& context);
uint16_t handle_dto(CommandContext& context);

// Output request commands (commands/output_requests.cpp).
uint16_t handle_pos(CommandContext& context);
uint16_t handle_vis(CommandContext& context);
uint16_t handle_dop(CommandContext& context);
uint16_t handle_alm(CommandContext& context);
uint16_t handle_almout(CommandContext& context);
uint16_t handle_ephout(CommandContext& context);
uint16_t handle_rng(CommandContext& context);
uint16_t handle_corout(CommandContext& context);
uint16_t handle_leapsec(CommandContext& context);
uint16_t handle_ext(CommandContext& context);
uint16_t handle_ps8(CommandContext& context);
uint16_t handle_dp8(CommandContext& context);
uint16_t handle_rg8(CommandContext& context);
uint16_t handle_et8(CommandContext& context);

// Encoders that the receiver start-up uses directly: `time` (Aa) and `date` (Ac), whose
// setting form sends command_time, and `datum` (Ao) and `scs` (Rk), which it sends in
// the query form.
uint16_t encode_time(const CommandSettings& settings, FrameWriter& frame, Form form);
uint16_t encode_date(const CommandSettings& settings, FrameWriter& frame, Form form);
uint16_t encode_datum(const CommandSettings& settings, FrameWriter& frame, Form form);
uint16_t encode_scs(const CommandSettings& settings, FrameWriter& frame, Form form);
// The Bz request of `dsp6`: stores rate (1 or 0) in dsp_rate and builds the frame.
uint16_t encode_dsp(CommandSettings& settings, FrameWriter& frame, uint8_t rate);

}  // namespace rx
