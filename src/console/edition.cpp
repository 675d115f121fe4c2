#include "console/edition.h"

namespace rx {

const Edition& full_edition() {
  static const Edition edition{
      .receiver = full_receiver_edition(),
      .keywords = KeywordTable(),
      .pages = PageLayout{},
      .channel_prompt = true,
      .eight_channel = true,
  };
  return edition;
}

const Edition& six_channel_edition() {
  static const Edition edition{
      .receiver = six_channel_receiver_edition(),
      .keywords = KeywordTable::six_channel(),
      .pages = PageLayout{.six_channel_build = true},
      .channel_prompt = false,
      .eight_channel = false,
  };
  return edition;
}

}  // namespace rx
