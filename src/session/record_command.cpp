/*
 * Turns one typed `record` line into a call on the recorder. The word and the mode are checked
 * before any file is opened or closed, so a refused line leaves the record files as they were. A
 * complete request goes to the recorder, whose own response is handed back unchanged.
 */
#include "session/record_command.h"

namespace rx {

namespace {

bool is_eight_channel_word(int16_t code) {
  return code == rec::ps8 || code == rec::rg8 || code == rec::et8;
}

}  // namespace

std::optional<RecordRequest> parse_record_arguments(const CommandWords& words,
                                                    RecordWords& record_words,
                                                    bool eight_channel_variant,
                                                    bool no_extended_log) {
  const uint8_t arguments = words.argument_count();
  // 255 needs its own test, since as an unsigned count it would pass the check for at least one
  // argument.
  if (arguments == 255 || arguments < 1) return std::nullopt;
  const std::string_view name = words.word(1);
  if (name.size() != 3) return std::nullopt;
  const RecordWord* entry = record_words.find(name);
  if (entry == nullptr || !entry->recordable) return std::nullopt;
  if (eight_channel_variant && !is_eight_channel_word(entry->code)) return std::nullopt;
  if (no_extended_log && entry->code == rec::ext) return std::nullopt;

  // Only the first character counts, so `append` works like `a`; with one argument no second word
  // is read.
  char mode = arguments >= 2 ? words.first(2) : '\0';
  // A line ending where the mode would stand counts as no mode, so a new file is opened.
  if (mode == '\r' || mode == '\n') mode = '\0';
  switch (mode) {
    case '\0':
    case 'w':
      return RecordRequest{entry->code, RecordAction::open_new};
    case 'a':
      return RecordRequest{entry->code, RecordAction::append};
    case 'c':
      return RecordRequest{entry->code, RecordAction::close};
    default:
      return std::nullopt;
  }
}

RecordResponse record_command(Recorder& recorder, const CommandWords& words,
                              const CalendarTime& pc_date, bool eight_channel_variant,
                              bool no_extended_log, uint8_t unit_coordinate_system) {
  const std::optional<RecordRequest> request =
      parse_record_arguments(words, recorder.words(), eight_channel_variant, no_extended_log);
  RecordResponse illegal;
  illegal.illegal = true;
  if (!request) return illegal;
  switch (request->action) {
    case RecordAction::open_new:
      return recorder.open_new(request->code, pc_date, unit_coordinate_system);
    case RecordAction::append:
      return recorder.open_append(request->code, pc_date, unit_coordinate_system);
    case RecordAction::close:
      return recorder.close(request->code);
  }
  // Reached only if the action is none of the three enumerators.
  return illegal;
}

}  // namespace rx
