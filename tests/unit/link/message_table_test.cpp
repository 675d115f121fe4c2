// The message table: the rows both programs share, the lengths the frame receiver
// relies on, and the six-channel program's subset at the same indices.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "link/message_table.h"
#include "session/receiver_edition.h"

namespace rx {
namespace {

// Reads the full table directly, so it also names rows an edition leaves out; the index is not
// checked and must lie in 0..kMessageCount - 1.
std::string id_of(int16_t index) {
  const MessageTableEntry& e = kFullMessageTable[static_cast<size_t>(index)];
  return {e.id[0], e.id[1]};
}

TEST(MessageTable, IdentifiersAreUniqueAndEveryFrameHoldsItsFraming) {
  // The set's insert reports false for an identifier already seen, which catches two rows that one
  // lookup could not tell apart. The fixtures' table_payload subtracts the 7 framing bytes from a
  // row's length, so a smaller length would turn into a huge size there.
  std::set<std::string> seen;
  for (int16_t index = 0; index < kMessageCount; ++index) {
    EXPECT_TRUE(seen.insert(id_of(index)).second) << id_of(index);
    // "@@", identifier, checksum and CR LF.
    EXPECT_GE(MessageTable::total_length(index), 7) << id_of(index);
  }
  EXPECT_EQ(MessageTable::total_length(kNoMessage), 0);
  EXPECT_EQ(MessageTable::total_length(-1), 0);
}

TEST(MessageTable, RowsKeepTheirIndicesAndLengths) {
  struct Row {
    int16_t index;
    const char* id;
    int16_t total_length;
  };
  // Lengths cover the whole frame: Ba's 68 bytes are 61 of payload plus 7 of framing.
  const Row rows[] = {
      {msg::Aa, "Aa", 10},  {msg::AA, "AA", 8},   {msg::AJ, "AJ", 8},   {msg::Ba, "Ba", 68},
      {msg::Bz, "Bz", 273}, {msg::Cj, "Cj", 294}, {msg::Ea, "Ea", 76},  {msg::Pa, "Pa", 24},
      {msg::RA, "RA", 12},  {msg::RI, "RI", 8},   {msg::Wi, "Wi", 377}, {msg::Wz, "Wz", 33},
  };
  // Literal indices pin the msg constants themselves. They pair with rows by position, so a row
  // added above needs its index here in the same place.
  const int16_t indices[] = {0, 26, 35, 36, 48, 57, 61, 67, 98, 106, 119, 125};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(row.index, indices[i]) << row.id;
    EXPECT_EQ(id_of(row.index), row.id);
    EXPECT_EQ(MessageTable::total_length(row.index), row.total_length) << row.id;
    EXPECT_EQ(MessageTable().lookup(row.id[0], row.id[1]), row.index) << row.id;
  }
}

TEST(MessageTable, TheSixChannelProgramLacksTheEightChannelFormsAtTheSameIndices) {
  // These eleven identifiers account for the difference in size: 126 - 11 = 115.
  const std::set<std::string> full_only = {"AF", "AG", "AH", "AI", "AJ", "Ea",
                                           "Ec", "Eg", "Ek", "Fa", "Fd"};
  const MessageTable& six = six_channel_receiver_edition().messages;
  const MessageTable& full = full_receiver_edition().messages;
  EXPECT_EQ(full.size(), 126);
  EXPECT_EQ(six.size(), 115);
  for (int16_t index = 0; index < kMessageCount; ++index) {
    const std::string id = id_of(index);
    EXPECT_TRUE(full.accepts(index)) << id;
    EXPECT_EQ(six.accepts(index), !full_only.contains(id)) << id;
    // A row left out keeps its index but cannot be looked up: Ea, index 61, gives kNoMessage,
    // while Pa behind it stays at 67.
    const int16_t expected = full_only.contains(id) ? kNoMessage : index;
    EXPECT_EQ(six.lookup(id[0], id[1]), expected) << id;
  }
}

}  // namespace
}  // namespace rx
