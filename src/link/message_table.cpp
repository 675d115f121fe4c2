#include "link/message_table.h"

#include <initializer_list>

namespace rx {

// The indices are shared by every program, the simulator and recorded files.
static_assert(kMessageCount == 126);
static_assert(msg::Aa == 0 && msg::AA == 26 && msg::Ba == 36 && msg::Pa == 67 && msg::RA == 98 &&
              msg::RI == 106 && msg::Wz == 125);

MessageTable::MessageTable() {
  accepted_.fill(true);
}

MessageTable MessageTable::six_channel() {
  MessageTable result;
  for (int i = 0; i < kMessageCount; ++i) {
    result.accepted_[i] = kFullMessageTable[i].editions == MessageEditions::both;
  }
  return result;
}

MessageTable MessageTable::without(std::initializer_list<const char*> ids) const {
  MessageTable result = *this;
  for (const char* id : ids) {
    for (int i = 0; i < kMessageCount; ++i) {
      if (kFullMessageTable[i].id[0] == id[0] && kFullMessageTable[i].id[1] == id[1]) {
        result.accepted_[i] = false;
      }
    }
  }
  return result;
}

int16_t MessageTable::lookup(uint8_t first, uint8_t second) const {
  for (int i = 0; i < kMessageCount; ++i) {
    const MessageTableEntry& e = kFullMessageTable[i];
    if (accepted_[i] && static_cast<uint8_t>(e.id[0]) == first &&
        static_cast<uint8_t>(e.id[1]) == second) {
      return static_cast<int16_t>(i);
    }
  }
  return kNoMessage;
}

int16_t MessageTable::total_length(int16_t index) {
  return index >= 0 && index < kMessageCount ? kFullMessageTable[index].total_length : 0;
}

int MessageTable::size() const {
  int n = 0;
  for (bool a : accepted_) n += a ? 1 : 0;
  return n;
}

}  // namespace rx
