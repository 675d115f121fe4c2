#pragma once
// What the link-unit command files share: the argument counts, the port letters and the
// two patterns of the one-value commands (a number, or one option letter, stored in the
// operator's link-unit settings and sent, or the query form).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/command_context.h"

namespace rx::link_unit {

using args::OptionLetter;

inline constexpr OptionLetter kPortLetter[] = {{'a', 0}, {'b', 1}, {'c', 2}, {'d', 3}};
inline constexpr OptionLetter kDisableEnable[] = {{'d', 0}, {'e', 1}};
// The byte and word sent for a value the arguments do not give.
inline constexpr uint8_t kNotGiven = 0xFF;
inline constexpr uint16_t kNotGiven16 = 0xFFFF;

// Arguments of the line; a line of only Enter (255) has none.
inline uint8_t arguments(const CommandWords& words) {
  const uint8_t count = words.argument_count();
  return count == 255 ? 0 : count;
}

inline bool exactly(const CommandContext& context, uint8_t count) {
  return arguments(context.words) == count;
}

inline std::optional<uint8_t> port_letter(const CommandWords& words, size_t i) {
  return args::option(words, i, kPortLetter);
}

// Degrees (16 bits), minutes (8 bits) and real seconds from three consecutive words.
inline int32_t dms_argument(const CommandWords& words, size_t first, ArgumentNotes& notes) {
  return dms_to_mas(args::s16(words, first, notes), args::u8(words, first + 1, notes),
                    args::real(words, first + 2, notes));
}

// A message whose payload is one setting of `bytes` bytes, or its query fill.
inline uint16_t encode_value(FrameWriter& frame, const char* id, uint32_t value, int bytes,
                             uint8_t query_byte, Form form) {
  frame.begin_frame(id[0], id[1]);
  if (form == Form::query) {
    args::put_repeated(frame, query_byte, bytes);
  } else {
    frame.put_be(value, bytes);
  }
  return frame.end_frame();
}

// The command pattern of a keyword with exactly one integer argument that keeps the
// field's low bits.
template <typename Field>
inline uint16_t number_command(CommandContext& context, Field& field, const char* id,
                               uint8_t query_byte) {
  const bool given = exactly(context, 1);
  if (given) field = args::integer_as<Field>(context.words, 1, context.notes);
  return encode_value(context.frame, id, static_cast<uint32_t>(field), sizeof(Field), query_byte,
                      query_unless(given));
}

// The command pattern of a keyword with exactly one option letter, sent as one byte.
inline uint16_t option_command(CommandContext& context, args::OptionLetters letters, uint8_t& field,
                               const char* id) {
  const std::optional<uint8_t> value =
      exactly(context, 1) ? args::option(context.words, 1, letters) : std::nullopt;
  if (value) field = *value;
  return args::encode_one_byte(context.frame, id, field, 0xFF, query_unless(value.has_value()));
}

}  // namespace rx::link_unit
