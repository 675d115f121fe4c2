#pragma once
// The message table: every identifier the console accepts from the receiver, with the
// total frame length, generated from the rows of messages.def. A message index is the
// position of its row; an edition accepts a subset but keeps these indices, so that
// decoders, pages and logs dispatch on the same numbers in every program.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace rx {

namespace detail {
enum class MessageIndex : int16_t {
#define RX_MESSAGE(id, ...) id,
#include "link/messages.def"
#undef RX_MESSAGE
  count
};
}  // namespace detail

// Named message indices, one per row of messages.def: msg::Ba is 36, msg::AA is 26
// (identifiers are case-sensitive).
namespace msg {
#define RX_MESSAGE(id, ...) \
  inline constexpr int16_t id = static_cast<int16_t>(detail::MessageIndex::id);
#include "link/messages.def"
#undef RX_MESSAGE
}  // namespace msg

inline constexpr int kMessageCount = static_cast<int>(detail::MessageIndex::count);
// Index of an identifier that is not in the table.
inline constexpr int16_t kNoMessage = static_cast<int16_t>(kMessageCount);

// The programs that accept a message.
enum class MessageEditions : uint8_t { both, full };

struct MessageTableEntry {
  char id[2];
  int16_t total_length;
  MessageEditions editions;
};

inline constexpr std::array<MessageTableEntry, kMessageCount> kFullMessageTable = {{
#define RX_MESSAGE(id, total_length, editions, ...) \
  {{#id[0], #id[1]}, total_length, MessageEditions::editions},
#include "link/messages.def"
#undef RX_MESSAGE
}};

// The identifiers one program accepts, in table order.
class MessageTable {
 public:
  MessageTable();  // the full table of 126 identifiers
  // The identifiers of the six-channel program: the rows for both programs.
  static MessageTable six_channel();
  // Removes identifiers (given as two-letter strings) from the accepted set.
  MessageTable without(std::initializer_list<const char*> ids) const;

  // Index of the first accepted entry with these letters (case-sensitive), or kNoMessage.
  int16_t lookup(uint8_t first, uint8_t second) const;
  bool accepts(int16_t index) const {
    return index >= 0 && index < kMessageCount && accepted_[index];
  }
  // Total frame length of an index (accepted or not); 0 for kNoMessage.
  static int16_t total_length(int16_t index);
  // The longest frame of the table.
  static constexpr int16_t longest_length() {
    int16_t longest = 0;
    for (const MessageTableEntry& entry : kFullMessageTable) {
      longest = std::max(longest, entry.total_length);
    }
    return longest;
  }
  int size() const;

 private:
  std::array<bool, kMessageCount> accepted_{};
};

}  // namespace rx
