/*
 * Builds each program's table set inside its own function, on the first call, and returns a
 * reference to that one constant object, which later calls share.
 */
#include "core/edition.h"

namespace rx {

const Edition& full_edition() {
  // The named initialisers must keep the order in which Edition declares its members, or this does
  // not compile.
  static const Edition edition{
      .program_name = "rxconsole",
      .messages = MessageTable(),
      .keywords = KeywordTable(),
      .record_words = RecordWords(),
      .pages = PageLayout{},
      .logs = LogLayout{},
      .decode = DecodeOptions{},
      .channel_prompt = true,
      .eight_channel = true,
  };
  return edition;
}

const Edition& six_channel_edition() {
  static const Edition edition{
      .program_name = "rxconsole6",
      .messages = MessageTable::six_channel(),
      .keywords = KeywordTable::six_channel(),
      .record_words = RecordWords().without({"ps8", "rg8", "et8"}),
      .pages = PageLayout{.six_channel_build = true},
      .logs = LogLayout{.six_channel_build = true},
      .decode = DecodeOptions{.fix_type_whole_byte = true},
      .channel_prompt = false,
      .eight_channel = false,
  };
  return edition;
}

}  // namespace rx
