// Receiver option commands: almanac updating, ephemeris hold, ionospheric correction,
// fix type, application type, differential delay thresholds, output alignment and the
// differential timeout.
#include <cstdint>

#include "commands/arguments.h"
#include "commands/handlers.h"

namespace rx {

namespace {

using args::OptionLetter;

// Each value has two spellings, a digit and a letter, so `n` and `0` both give 0 here, while `u`
// and `1` both give 1.
constexpr OptionLetter kAlmanacUpdate[] = {{'0', 0}, {'n', 0}, {'1', 1}, {'u', 1}};
constexpr OptionLetter kFixType[] = {{'0', 0}, {'b', 0}, {'1', 1}, {'n', 1}};
constexpr OptionLetter kApplicationType[] = {{'0', 0}, {'a', 0}, {'1', 1}, {'h', 1}, {'2', 2},
                                             {'l', 2}, {'3', 3}, {'m', 3}, {'4', 4}, {'s', 4}};

template <typename Field>
uint16_t option_command(CommandContext& context, args::OptionLetters letters, Field& field,
                        const char* id) {
  return args::option_command(context.words, context.frame, letters, field, id);
}

}  // namespace

uint16_t handle_almhold(CommandContext& context) {
  return option_command(context, kAlmanacUpdate, context.settings.almanac_update, "An");
}

uint16_t handle_ion(CommandContext& context) {
  return option_command(context, args::kEnableSwitch, context.settings.ionospheric_correction,
                        "Aq");
}

uint16_t handle_fix(CommandContext& context) {
  return option_command(context, kFixType, context.settings.fix_type, "Ar");
}

uint16_t handle_ephhold(CommandContext& context) {
  return option_command(context, args::kEnableSwitch, context.settings.ephemeris_hold, "AA");
}

uint16_t handle_aptype(CommandContext& context) {
  return option_command(context, kApplicationType, context.settings.application_type, "AB");
}

uint16_t handle_corthr(CommandContext& context) {
  CommandSettings& s = context.settings;
  // Both thresholds or neither.
  const bool given = context.words.argument_count() >= 2;
  if (given) {
    s.fix_delay_threshold = args::u8(context.words, 1, context.notes);
    s.correction_delay_threshold = args::u8(context.words, 2, context.notes);
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('A', 'D');
  if (!given) {
    args::put_repeated(frame, 0xFF, 2);
  } else {
    frame.put_be(s.fix_delay_threshold, 1);
    frame.put_be(s.correction_delay_threshold, 1);
  }
  return frame.end_frame();
}

uint16_t handle_align(CommandContext& context) {
  return option_command(context, args::kEnableSwitch, context.settings.output_alignment, "AE");
}

uint16_t handle_dto(CommandContext& context) {
  CommandSettings& s = context.settings;
  const bool given = context.words.argument_count() >= 1;
  if (given) s.differential_timeout = args::u8(context.words, 1, context.notes);
  return args::encode_one_byte(context.frame, "AJ", s.differential_timeout, 0xFF,
                               query_unless(given));
}

}  // namespace rx
