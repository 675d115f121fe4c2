// Output request commands: each asks the receiver for one kind of data with a rate byte
// that the receiver takes as its output setting. The 6- and 8-channel requests of one
// kind of data share their setting.
#include <cstdint>

#include "commands/arguments.h"
#include "commands/handlers.h"

namespace rx {

namespace {

// One request message: identifier and the byte sent when no rate is given.
struct OutputRequest {
  const char* id;
  uint8_t query_byte;
};

constexpr OutputRequest kPositionRequest{"Ba", 0x00};
constexpr OutputRequest kVisibilityRequest{"Bb", 0xFF};
constexpr OutputRequest kDopRequest{"Bc", 0xFF};
constexpr OutputRequest kAlmanacStatusRequest{"Bd", 0xFF};
constexpr OutputRequest kAlmanacRequest{"Be", 0xFF};
constexpr OutputRequest kRangeRequest{"Bg", 0x00};
constexpr OutputRequest kCorrectionRequest{"Bh", 0x00};
constexpr OutputRequest kEphemerisRequest{"Bi", 0xFF};
constexpr OutputRequest kExtendedRequest{"Bk", 0x00};
constexpr OutputRequest kPosition8Request{"Ea", 0x00};
constexpr OutputRequest kDop8Request{"Ec", 0xFF};
constexpr OutputRequest kRange8Request{"Eg", 0x00};
constexpr OutputRequest kExtended8Request{"Ek", 0x00};

uint16_t request(CommandContext& context, uint8_t& rate, const OutputRequest& message) {
  const bool given = context.words.argument_count() >= 1;
  if (given) rate = args::u8(context.words, 1, context.notes);
  return args::encode_one_byte(context.frame, message.id, rate, message.query_byte,
                               query_unless(given));
}

}  // namespace

uint16_t handle_pos(CommandContext& c) {
  return request(c, c.settings.position_rate, kPositionRequest);
}
uint16_t handle_vis(CommandContext& c) {
  return request(c, c.settings.visibility_rate, kVisibilityRequest);
}
uint16_t handle_dop(CommandContext& c) {
  return request(c, c.settings.dop_rate, kDopRequest);
}
uint16_t handle_alm(CommandContext& c) {
  return request(c, c.settings.almanac_status_rate, kAlmanacStatusRequest);
}
uint16_t handle_almout(CommandContext& c) {
  return request(c, c.settings.almanac_output, kAlmanacRequest);
}
uint16_t handle_ephout(CommandContext& c) {
  return request(c, c.settings.ephemeris_output, kEphemerisRequest);
}
uint16_t handle_rng(CommandContext& c) {
  return request(c, c.settings.range_rate, kRangeRequest);
}
uint16_t handle_corout(CommandContext& c) {
  return request(c, c.settings.correction_rate, kCorrectionRequest);
}
uint16_t handle_ext(CommandContext& c) {
  return request(c, c.settings.extended_rate, kExtendedRequest);
}
uint16_t handle_ps8(CommandContext& c) {
  return request(c, c.settings.position_rate, kPosition8Request);
}
uint16_t handle_dp8(CommandContext& c) {
  return request(c, c.settings.dop_rate, kDop8Request);
}
uint16_t handle_rg8(CommandContext& c) {
  return request(c, c.settings.range_rate, kRange8Request);
}
uint16_t handle_et8(CommandContext& c) {
  return request(c, c.settings.extended_rate, kExtended8Request);
}

// The leap-second status request has no setting: whatever follows the keyword, it asks
// with 00.
uint16_t handle_leapsec(CommandContext& context) {
  FrameWriter& frame = context.frame;
  frame.begin_frame('B', 'j');
  frame.put_be(0x00, 1);
  return frame.end_frame();
}

uint16_t encode_dsp(CommandSettings& settings, FrameWriter& frame, uint8_t rate) {
  settings.dsp_rate = rate;  // 1 starts the output, 0 stops it
  frame.begin_frame('B', 'z');
  frame.put_be(settings.dsp_rate, 1);
  return frame.end_frame();
}

}  // namespace rx
