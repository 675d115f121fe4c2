// Satellite selection, DOP and integrity commands: mask angles, selection mode and
// manual channel assignments, ignored satellites, DOP type, hysteresis and thresholds,
// and the RAIM settings.
#include <array>
#include <cstdint>

#include "commands/arguments.h"
#include "commands/handlers.h"

namespace rx {

namespace {

using args::OptionLetter;

constexpr OptionLetter kSelectMode[] = {{'0', 0}, {'a', 0}, {'1', 1}, {'m', 1}, {'2', 2}, {'h', 2}};
// Letters and wire digits to the console's DOP code (0 G, 1 H, 2 P, 3 T, 4 V).
constexpr OptionLetter kDopType[] = {{'0', 0}, {'g', 0}, {'1', 2}, {'p', 2}, {'2', 1},
                                     {'h', 1}, {'3', 4}, {'v', 4}, {'4', 3}, {'t', 3}};
constexpr OptionLetter kFlightPhase[] = {{'0', 0}, {'e', 0}, {'1', 1},
                                         {'t', 1}, {'2', 2}, {'a', 2}};

constexpr uint8_t kChannels = 8;
constexpr uint8_t kSatellites = 32;

// The console's DOP code to the receiver's: 0 G, 1 P, 2 H, 3 V, 4 T.
uint8_t wire_dop_code(uint16_t console_code) {
  constexpr std::array<uint8_t, 5> kWireCode = {0, 2, 1, 4, 3};
  return console_code < kWireCode.size() ? kWireCode[console_code]
                                         : static_cast<uint8_t>(console_code);
}

// A one-byte setting given as a number.
uint16_t number_command(CommandContext& context, uint8_t& field, const char* id) {
  const bool given = context.words.argument_count() >= 1;
  if (given) field = args::u8(context.words, 1, context.notes);
  return args::encode_one_byte(context.frame, id, field, 0xFF, query_unless(given));
}

uint16_t option_command(CommandContext& context, args::OptionLetters letters, uint16_t& field,
                        const char* id) {
  return args::option_command(context.words, context.frame, letters, field, id);
}

// DOP values and angles in tenths, always rounded up by half a tenth, unsigned 16-bit.
int32_t tenths_wanted(double value) {
  return scale_round_up(value);
}
uint16_t tenths_field(double value) {
  return static_cast<uint16_t>(saturate_unsigned_field(tenths_wanted(value), 16));
}

uint16_t tenths_command(CommandContext& context, double& field, const char* id) {
  const bool given = context.words.argument_count() >= 1;
  if (given) {
    field = args::real(context.words, 1, context.notes);
    args::note_field(context.notes, 1, tenths_wanted(field), tenths_field(field), 1);
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame(id[0], id[1]);
  if (!given) {
    args::put_repeated(frame, 0xFF, 2);
  } else {
    frame.put_be(tenths_field(field), 2);
  }
  return frame.end_frame();
}

uint16_t encode_ss(const CommandSettings& s, FrameWriter& frame, uint8_t channel, Form form) {
  frame.begin_frame('A', 'i');
  frame.put_be(channel, 1);  // 0 when the channel was not 1..8
  frame.put_be(form == Form::query ? 0xFF : s.manual_select[channel], 1);
  return frame.end_frame();
}

uint16_t encode_ignore(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'm');
  if (form == Form::query) {
    frame.put_be(0xFF, 1);
    frame.put_be(0, 4);
  } else {
    uint32_t mask = 0;  // bit 0 = SVID 1 .. bit 31 = SVID 32
    for (uint8_t svid = 1; svid <= kSatellites; ++svid) {
      if (s.ignore_request[svid] == 1) mask |= uint32_t{1} << (svid - 1);
    }
    frame.put_be(0x00, 1);
    frame.put_be(mask, 4);
  }
  return frame.end_frame();
}

}  // namespace

uint16_t handle_mask(CommandContext& context) {
  return number_command(context, context.settings.mask_angle, "Ag");
}

uint16_t handle_sm(CommandContext& context) {
  return option_command(context, kSelectMode, context.settings.select_mode, "Ah");
}

uint16_t handle_ss(CommandContext& context) {
  CommandSettings& s = context.settings;
  const uint8_t argc = context.words.argument_count();
  uint8_t channel = argc >= 1 ? args::checked_u8(context.words, 1, context.notes) : 0;
  if (channel < 1 || channel > kChannels) channel = 0;
  if (channel == 0 || argc < 2) return encode_ss(s, context.frame, channel, Form::query);
  s.manual_select[channel] = args::u8(context.words, 2, context.notes);  // SVID
  return encode_ss(s, context.frame, channel, Form::setting);
}

uint16_t handle_doptype(CommandContext& context) {
  CommandSettings& s = context.settings;
  const bool stored = args::store_option(context.words, kDopType, s.dop_type_setting);
  return args::encode_one_byte(context.frame, "Aj", wire_dop_code(s.dop_type_setting), 0xFF,
                               query_unless(stored));
}

uint16_t handle_dophys(CommandContext& context) {
  return tenths_command(context, context.settings.dop_hysteresis, "Ak");
}

// `dopthr` and `dopmask` share one threshold; the identifier tells the receiver which
// fall-back it is for (3-D to 2-D, or 2-D to none).
uint16_t handle_dopthr(CommandContext& context) {
  return tenths_command(context, context.settings.dop_threshold, "Al");
}

uint16_t handle_dopmask(CommandContext& context) {
  return tenths_command(context, context.settings.dop_threshold, "AC");
}

uint16_t handle_ignore(CommandContext& context) {
  CommandSettings& s = context.settings;
  const uint8_t argc = context.words.argument_count();
  // Each named satellite is toggled against what the receiver last reported; the
  // requests for satellites not named stand.
  for (size_t i = 1; i <= argc; ++i) {
    const uint8_t svid = args::checked_u8(context.words, i, context.notes);
    if (svid >= 1 && svid <= kSatellites) {
      s.ignore_request[svid] = context.model.settings.ignore_flags[svid] ^ 1;
    }
  }
  return encode_ignore(s, context.frame, query_unless(argc >= 1));
}

uint16_t handle_hr_mask(CommandContext& context) {
  return tenths_command(context, context.settings.high_res_mask, "AF");
}

uint16_t handle_isolate(CommandContext& context) {
  return option_command(context, args::kEnableSwitch, context.settings.raim_isolation, "AG");
}

uint16_t handle_flight(CommandContext& context) {
  return option_command(context, kFlightPhase, context.settings.flight_phase, "AH");
}

uint16_t handle_limit(CommandContext& context) {
  return tenths_command(context, context.settings.raim_alarm_limit, "AI");
}

}  // namespace rx
