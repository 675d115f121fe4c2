#pragma once
// What one program knows of the receiver, without a terminal: the messages it takes and
// how it decodes and records them. The console's `Edition` adds its keywords and pages;
// rxlog plays captures with the full program's.
#include "decode/decode.h"
#include "link/message_table.h"
#include "record/recorder.h"

namespace rx {

struct ReceiverEdition {
  const char* program_name;
  MessageTable messages;
  RecordWords record_words;
  LogLayout logs;
  DecodeOptions decode;
};

// The full program: 126 messages, 20 record words.
const ReceiverEdition& full_receiver_edition();
// The six-channel program: 115 messages, 17 record words.
const ReceiverEdition& six_channel_receiver_edition();

}  // namespace rx
