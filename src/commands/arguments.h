#pragma once
// Reading command arguments the way every handler reads them: integers as decimal longs
// keeping their low bits, reals as decimal doubles, options by their first character;
// what did not go out as typed is noted.
// Also the small steps that every encoder shares.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "commands/argument_notes.h"
#include "commands/command_words.h"
#include "commands/frame_form.h"
#include "conversions/conversions.h"
#include "link/frame.h"

namespace rx::args {

// A message without payload: the identifier, the checksum, CR LF.
inline uint16_t bare_frame(FrameWriter& frame, char first, char second) {
  frame.begin_frame(first, second);
  return frame.end_frame();
}

// A word that is there (not the line's terminator after the last argument).
inline bool given(std::string_view word) {
  return !word.empty() && word[0] != '\r' && word[0] != '\n';
}

// An integer argument kept as `Value` (its low bits). A word that is not wholly a number,
// and a number that `Value` cannot hold, are noted with the value kept, so that the
// operator can be told what went out.
template <typename Value>
Value integer_as(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  const std::string_view word = words.word(i);
  const long typed = parse_long(word);
  const auto value = static_cast<Value>(typed);
  if (given(word) && !is_whole_integer(word)) {
    notes.add(i,
              is_whole_real(word) ? ArgumentNote::Reason::not_a_whole_number
                                  : ArgumentNote::Reason::not_a_number,
              std::to_string(value));
  } else if (static_cast<long>(value) != typed) {
    notes.add(i, ArgumentNote::Reason::out_of_range, std::to_string(value));
  }
  return value;
}

inline long integer(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return integer_as<long>(words, i, notes);
}
inline uint8_t u8(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return integer_as<uint8_t>(words, i, notes);
}
inline int8_t s8(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return integer_as<int8_t>(words, i, notes);
}
inline uint16_t u16(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return integer_as<uint16_t>(words, i, notes);
}
inline int16_t s16(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return integer_as<int16_t>(words, i, notes);
}
// An 8-bit argument that the handler checks before anything is sent (a channel, a
// satellite): its low bits, noted only when the word is not wholly a number.
inline uint8_t checked_u8(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  ArgumentNotes read;
  const uint8_t value = u8(words, i, read);
  if (const auto& note = read.first(); note && note->reason != ArgumentNote::Reason::out_of_range) {
    notes.add(i, note->reason, note->value_sent);
  }
  return value;
}

inline double real(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  const std::string_view word = words.word(i);
  const double value = parse_double(word);
  if (given(word) && !is_whole_real(word)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    notes.add(i, ArgumentNote::Reason::not_a_number, text);
  }
  return value;
}

// A real argument (word i) after its field has taken it: `wanted` is the count that the
// conversion gave, `sent` what the field held of it, and `decimals` the places of the
// operator's unit in a count. A count held at the field's limit is noted; a note that the
// word already has (it was no number) names the value sent.
inline void note_field(ArgumentNotes& notes, size_t i, double wanted, int64_t sent, int decimals) {
  std::string text = scaled_count_text(sent, decimals);
  if (wanted != static_cast<double>(sent)) {
    notes.add(i, ArgumentNote::Reason::out_of_range, std::move(text));
  } else {
    notes.set_value_sent(i, std::move(text));
  }
}

// An integer argument that the message carries in the low bits of `Value`: noted when
// they do not hold it.
template <typename Value>
void note_low_bits(ArgumentNotes& notes, size_t i, long typed) {
  const auto value = static_cast<Value>(typed);
  if (static_cast<long>(value) != typed) {
    notes.add(i, ArgumentNote::Reason::out_of_range, std::to_string(value));
  }
}

// The operator's value truncated toward zero, as its low 32 bits (two's complement).
// Every finite value has one; an infinite one (a typed "1e999") gives 0.
inline uint32_t truncated_low_bits(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kModulus = 4294967296.0;
  // Exact: the truncated value is an integer and fmod of integers is exact.
  double wrapped = std::fmod(std::trunc(value), kModulus);
  if (wrapped < 0) wrapped += kModulus;
  return static_cast<uint32_t>(wrapped);
}

// Degrees (16 bits), minutes (8 bits) and real seconds from three consecutive words,
// as a truncated milliarcsecond count held in radians.
inline double dms_radians(const CommandWords& words, size_t first, ArgumentNotes& notes) {
  return mas_to_radians(dms_to_mas(s16(words, first, notes), u8(words, first + 1, notes),
                                   real(words, first + 2, notes)));
}

// One accepted first character of an option argument and the value it stands for.
struct OptionLetter {
  char letter;
  uint8_t value;
};
using OptionLetters = std::span<const OptionLetter>;

inline constexpr OptionLetter kEnableSwitch[] = {{'0', 0}, {'d', 0}, {'1', 1}, {'e', 1}};
inline constexpr OptionLetter kHeightType[] = {{'0', 0}, {'g', 0}, {'1', 1}, {'m', 1}};

inline std::optional<uint8_t> option(const CommandWords& words, size_t i, OptionLetters letters) {
  const char c = words.first(i);
  for (const OptionLetter& entry : letters) {
    if (entry.letter == c) return entry.value;
  }
  return std::nullopt;
}

// The command pattern for a keyword whose only argument is an option: stores the value
// and says whether it did (a missing argument or an unknown letter asks for the query
// form instead).
template <typename Field>
[[nodiscard]] bool store_option(const CommandWords& words, OptionLetters letters, Field& field) {
  const std::optional<uint8_t> value =
      words.argument_count() >= 1 ? option(words, 1, letters) : std::nullopt;
  if (value) field = *value;
  return value.has_value();
}

// Appends `count` copies of one byte (the fill of the query forms).
inline void put_repeated(FrameWriter& frame, uint8_t value, int count) {
  for (int i = 0; i < count; ++i) frame.put_be(value, 1);
}

// A message whose payload is one byte: the value, or the query byte.
inline uint16_t encode_one_byte(FrameWriter& frame, const char* id, uint32_t value,
                                uint8_t query_byte, Form form) {
  frame.begin_frame(id[0], id[1]);
  frame.put_be(form == Form::query ? query_byte : value, 1);
  return frame.end_frame();
}

// The whole command pattern of a keyword whose only argument is an option and whose
// message carries it as one byte, with the query byte FF.
template <typename Field>
uint16_t option_command(const CommandWords& words, FrameWriter& frame, OptionLetters letters,
                        Field& field, const char* id) {
  const Form form = query_unless(store_option(words, letters, field));
  return encode_one_byte(frame, id, field, 0xFF, form);
}

}  // namespace rx::args
