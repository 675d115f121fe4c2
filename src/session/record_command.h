#pragma once
// The `record` command: its arguments read, and the record file opened or closed, the
// same in the console and in the station.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_words.h"
#include "commands/keyword_table.h"
#include "conversions/conversions.h"
#include "record/recorder.h"

namespace rx {

// What a `record` line asks of one record word's file.
enum class RecordAction : uint8_t { open_new, append, close };
struct RecordRequest {
  int16_t code;  // record word code (rec::)
  RecordAction action;
};

// `record WORD [MODE]`: WORD a recordable word of three letters, MODE w (new file, also
// when left out), a (append) or c (close). The 8-channel variant takes only ps8, rg8 and
// et8; a program without the extended-data log refuses ext. Nothing: an illegal command.
std::optional<RecordRequest> parse_record_arguments(const CommandWords& words,
                                                    RecordWords& record_words,
                                                    bool eight_channel_variant,
                                                    bool no_extended_log);

// What follows "Illegal command or command format!" for a word that is no keyword: the
// nearest keywords and the help of the first ("  did you mean mask?  help mask"), fitted
// to the response line, or "" when none is near.
std::string nearest_keywords_hint(const KeywordTable& keywords, std::string_view word);

// The whole `record` command: its arguments read, then the file opened or closed;
// `unit_coordinate_system` is the model's, for the columns of an ein header.
RecordResponse record_command(Recorder& recorder, const CommandWords& words,
                              const CalendarTime& pc_date, bool eight_channel_variant,
                              bool no_extended_log, uint8_t unit_coordinate_system);

}  // namespace rx
