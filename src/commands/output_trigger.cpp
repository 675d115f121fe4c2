/*
 * Turns the operator's words for a timed or position-bound output into a link frame. Each form
 * pairs a message identifier with a table of mode words, and the reader looks the mode word up
 * there, checks the argument count against that row, then reads the values its kind calls for. The
 * encoder takes the resulting trigger, or its absence, and writes a frame of the same length
 * either way. The output number is read separately and handed to the encoder on its own.
 */
#include "commands/output_trigger.h"

#include <string_view>

#include "commands/arguments.h"
#include "commands/link_unit_common.h"

namespace rx {

using link_unit::arguments;
using link_unit::dms_argument;

namespace {

constexpr uint16_t count(int n) {
  return static_cast<uint16_t>(1u << n);
}
// Both ends are included: counts(2, 9) sets bits 2 to 9, which is 0x3FC.
constexpr uint16_t counts(int first, int last) {
  uint16_t bits = 0;
  for (int n = first; n <= last; ++n) bits |= count(n);
  return bits;
}

constexpr TriggerMode kEventOutputModes[] = {
    {"d", 0, TriggerKind::none, count(1) | count(8)}, {"D", 0, TriggerKind::none, count(1)},
    {"th", 1, TriggerKind::time, count(8)},           {"ph", 2, TriggerKind::position, count(8)},
    {"tl", 3, TriggerKind::time, count(8)},           {"pl", 4, TriggerKind::position, count(8)},
};

constexpr TriggerMode kControlOutputModes[] = {
    {"l", 0, TriggerKind::none, counts(2, 9)},  {"h", 1, TriggerKind::none, counts(2, 9)},
    {"lt", 2, TriggerKind::time, count(8)},     {"ht", 3, TriggerKind::time, count(8)},
    {"lp", 4, TriggerKind::position, count(9)}, {"hp", 5, TriggerKind::position, count(9)},
};

constexpr uint8_t kMaxNumberedArguments = 9;
constexpr int kValueBytes = 11;  // after the number: mode and ten bytes of values

// Exact matching matters for the control table: "l" stands before "lt" and "lp", so a prefix match
// would take both as "l".
bool matches(const TriggerForm& form, std::string_view word, const TriggerMode& mode) {
  return form.word_prefix ? word.starts_with(mode.word) : word == mode.word;
}

}  // namespace

const TriggerForm kEventOutputTrigger{"Ro", kEventOutputModes, true, false, true};
const TriggerForm kControlOutputTrigger{"Rp", kControlOutputModes, false, true, false};

std::optional<uint8_t> read_output_number(const TriggerForm& form, const CommandWords& words,
                                          ArgumentNotes& notes) {
  const uint8_t n = arguments(words);
  if (!form.numbered || n < 1 || n > kMaxNumberedArguments) return std::nullopt;
  return args::u8(words, 1, notes);
}

std::optional<OutputTrigger> read_output_trigger(const TriggerForm& form, const CommandWords& words,
                                                 ArgumentNotes& notes) {
  const uint8_t n = arguments(words);
  const size_t mode_word = form.numbered ? 2 : 1;
  // The mask has 16 bits, so 15 is the largest count it can show; the limit also keeps the shift
  // in count() within range.
  if (n < mode_word || n > 15) return std::nullopt;
  const TriggerMode* found = nullptr;
  for (const TriggerMode& mode : form.modes) {
    if (matches(form, words.word(mode_word), mode)) {
      found = &mode;
      break;
    }
  }
  // The search has stopped at the first matching word, so a wrong count gives the query form and
  // no later row is tried.
  if (found == nullptr || (found->counts & count(n)) == 0) return std::nullopt;

  OutputTrigger t;
  t.mode = found->mode;
  t.kind = found->kind;
  // With a number in front the values start at word 3, otherwise at word 2. A control time thus
  // fills words 3 to 8, and an event time, with its milliseconds, words 2 to 8.
  const size_t v = mode_word + 1;  // the first value
  if (t.kind == TriggerKind::time) {
    t.month = args::u8(words, v, notes);
    t.day = args::u8(words, v + 1, notes);
    t.year = args::u16(words, v + 2, notes);
    t.hour = args::u8(words, v + 3, notes);
    t.minute = args::u8(words, v + 4, notes);
    t.second = args::u8(words, v + 5, notes);
    if (form.milliseconds) t.millisecond = args::u16(words, v + 6, notes);
  } else if (t.kind == TriggerKind::position) {
    // Each angle takes three words, so the longitude starts at v + 3 and the radius is at v + 6.
    t.latitude = dms_argument(words, v, notes);
    t.longitude = dms_argument(words, v + 3, notes);
    t.radius = args::u16(words, v + 6, notes);
  }
  return t;
}

uint16_t encode_output_trigger(const TriggerForm& form,
                               const std::optional<OutputTrigger>& requested, uint8_t number,
                               FrameWriter& frame) {
  frame.begin_frame(form.id[0], form.id[1]);
  if (form.numbered) frame.put_be(number, 1);  // in the query form too
  if (!requested) {
    args::put_repeated(frame, 0xFF, kValueBytes);
    return frame.end_frame();
  }
  const OutputTrigger& trigger = *requested;
  frame.put_be(trigger.mode, 1);
  switch (trigger.kind) {
    case TriggerKind::time:
      frame.put_be(trigger.month, 1);
      frame.put_be(trigger.day, 1);
      frame.put_be(trigger.year, 2);
      frame.put_be(trigger.hour, 1);
      frame.put_be(trigger.minute, 1);
      frame.put_be(trigger.second, 1);
      if (form.milliseconds) {
        frame.put_be(trigger.millisecond, 2);
        frame.put_be(0x00, 1);
      } else {
        // The seven bytes from month to second need three more to make the ten value bytes that a
        // position fills with 4 + 4 + 2.
        args::put_repeated(frame, 0x00, 3);
      }
      break;
    case TriggerKind::position:
      frame.put_be(static_cast<uint32_t>(trigger.latitude), 4);
      frame.put_be(static_cast<uint32_t>(trigger.longitude), 4);
      frame.put_be(trigger.radius, 2);
      break;
    case TriggerKind::none:
      // The mode byte already sent is what sets this apart from the query form, where that byte is
      // FF too.
      args::put_repeated(frame, 0xFF, kValueBytes - 1);
      break;
  }
  return frame.end_frame();
}

}  // namespace rx
