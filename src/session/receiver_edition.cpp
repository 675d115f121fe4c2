/*
 * Holds the two fixed sets of receiver facts that a session is built from, each a function-local
 * static made on the first call, so the reference a Session keeps stays valid after the call
 * returns.
 */
#include "session/receiver_edition.h"

namespace rx {

const ReceiverEdition& full_receiver_edition() {
  static const ReceiverEdition edition{
      .program_name = "rxconsole",
      .messages = MessageTable(),
      .record_words = RecordWords(),
      .logs = LogLayout{},
      .decode = DecodeOptions{},
  };
  return edition;
}

const ReceiverEdition& six_channel_receiver_edition() {
  static const ReceiverEdition edition{
      .program_name = "rxconsole6",
      .messages = MessageTable::six_channel(),
      .record_words = RecordWords().without({"ps8", "rg8", "et8"}),
      .logs =
          LogLayout{
              .older_corrections_columns = true, .alert_text_channels = 6, .extended_log = false},
      .decode = DecodeOptions{.fix_type_whole_byte = true},
  };
  return edition;
}

}  // namespace rx
