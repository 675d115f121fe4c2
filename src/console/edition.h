#pragma once
// One program of the console: its receiver side, its keywords and the few layouts that
// differ. `rxconsole` and `rxconsole6` are two editions over the same code.
#include "commands/keyword_table.h"
#include "pages/display.h"
#include "session/receiver_edition.h"

namespace rx {

// A description: every field says one thing about the program, and nothing else has to
// agree with it.
struct Edition {
  const ReceiverEdition& receiver;
  KeywordTable keywords;
  PageLayout pages;  // its banner and page layouts
  // The most channels of the receivers it serves: 8 for the full program, which asks
  // for the channel count and has the 8-channel function-key column and `record`
  // variant; 6 for the six-channel one, which never asks.
  uint8_t most_channels;

  bool channel_prompt() const { return most_channels > 6; }
  bool eight_channel() const { return most_channels == 8; }
};

// The full program: 126 messages, 132 keywords, 20 record words.
const Edition& full_edition();
// The six-channel program: 115 messages, 120 keywords, 17 record words.
const Edition& six_channel_edition();

}  // namespace rx
