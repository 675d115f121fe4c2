#pragma once
// One program of the console: its receiver side, its keywords and the few layouts that
// differ. `rxconsole` and `rxconsole6` are two editions over the same code.
#include "commands/keyword_table.h"
#include "pages/display.h"
#include "session/receiver_edition.h"

namespace rx {

struct Edition {
  const ReceiverEdition& receiver;
  KeywordTable keywords;
  PageLayout pages;
  // The full program asks for the channel count; the six-channel one is always 6.
  bool channel_prompt;
  // The full program serves 8-channel receivers: `com`, the 8-channel function-key
  // column and the 8-channel `record` variant.
  bool eight_channel;
};

// The full program: 126 messages, 132 keywords, 20 record words.
const Edition& full_edition();
// The six-channel program: 115 messages, 120 keywords, 17 record words.
const Edition& six_channel_edition();

}  // namespace rx
