// decode_message: one entry per message index, frames read only within their length.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decode/decode.h"
#include "fixtures.h"
#include "link/frame.h"

namespace rx {
namespace {

using test::Bytes;
using test::filled_payload;
using test::frame;

// Builds the frame from the table entry alone: the identifier comes from the entry and the payload
// gets its table length less the 7 bytes of framing, so the result is as long as the table says.
// The index is not checked here, so callers pass one inside the table.
std::vector<uint8_t> frame_of(int16_t index, uint8_t fill) {
  const MessageTableEntry& entry = kFullMessageTable[index];
  // The trailing zero makes the two table characters a C string, the form in which the helpers
  // take an identifier.
  const char id[3] = {entry.id[0], entry.id[1], 0};
  return frame(id, filled_payload(index, fill));
}

TEST(DecodeDispatch, EveryIndexDecodesAFrameOfItsLengthFromAReceiveBuffer) {
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
    for (int16_t index = 0; index < kMessageCount; ++index) {
      SCOPED_TRACE(testing::Message() << "index " << index << " fill " << int(fill));
      const std::vector<uint8_t> exact = frame_of(index, fill);
      // The same frame at the start of a receive buffer with other bytes behind it.
      ReceiveBuffer buffer;
      // 0xC3 differs from all three fills, so a decoder that reads past the frame picks up bytes
      // that can make the two models differ.
      buffer.fill(0xC3);
      std::copy(exact.begin(), exact.end(), buffer.begin());

      Model from_exact;
      Model from_buffer;
      decode_message(index, exact, from_exact, {});
      decode_message(index, buffer, from_buffer, {});
      // Agreement shows only that the trailing bytes have no influence; whether the values are
      // right is left to the tests with named fields.
      EXPECT_TRUE(from_exact == from_buffer);
    }
  }
}

TEST(DecodeDispatch, AFrameShorterThanItsTableLengthIsLeftAlone) {
  for (int16_t index = 0; index < kMessageCount; ++index) {
    SCOPED_TRACE(index);
    std::vector<uint8_t> bytes = frame_of(index, 0x01);
    // Only the final LF goes, so payload and checksum are still whole. The decoder must refuse the
    // frame on its length alone.
    bytes.pop_back();
    Model m;
    decode_message(index, bytes, m, {});
    EXPECT_TRUE(m == Model{});
  }
}

TEST(DecodeDispatch, AnIndexOutsideTheTableStoresNothing) {
  const std::vector<uint8_t> bytes(400, 0x01);
  for (int16_t index : {int16_t{-1}, kNoMessage, int16_t{500}}) {
    Model m;
    decode_message(index, bytes, m, {});
    EXPECT_TRUE(m == Model{}) << index;
  }
}

TEST(DecodeDispatch, MessagesWithNothingToStoreChangeNoRecord) {
  const char* ids[] = {"Bl", "Bz", "Cf", "Ck", "Bh", "Bi", "Wb",
                       "We", "Wj", "Wl", "Pc", "Pd", "Rz", "RB"};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const int16_t index = test::index_of(id);
    // Stops before frame_of would use kNoMessage as a table subscript.
    ASSERT_NE(index, kNoMessage);
    Model m;
    // Values in three records, so that a decoder which resets a record is caught as well as one
    // that writes to it.
    m.position.seconds = 12.5;
    m.settings.datum_sma = 6378137.0;
    m.corrections.last_reference = 100.0;
    const Model before = m;
    decode_message(index, frame_of(index, 0xA5), m, {});
    EXPECT_TRUE(m == before);
  }
}

TEST(LinkUnit, RnStoresTheEventTimeTagAndPosition) {
  Model m;
  // Set before decoding, so the last check can tell a kept setting from a cleared one.
  m.link_unit.event_input = 2;
  test::decode(m, "Rn",
               Bytes()
                   .u8(2)           // month
                   .u8(29)          // day
                   .be16(1996)      // year
                   .u8(23)          // hour
                   .u8(59)          // minute
                   .u8(58)          // second
                   .be16(999)       // ms
                   .s32(INT32_MIN)  // latitude, mas
                   .s32(-1)         // longitude, mas
                   .s32(123456)     // height, cm
                   .u8(17));        // zone
  const LinkUnitState& u = m.link_unit;
  EXPECT_EQ(u.event_month, 2);
  EXPECT_EQ(u.event_day, 29);
  EXPECT_EQ(u.event_year, 1996);
  EXPECT_EQ(u.event_hour, 23);
  EXPECT_EQ(u.event_minute, 59);
  EXPECT_EQ(u.event_second, 58);
  EXPECT_EQ(u.event_millisecond, 999);
  EXPECT_EQ(u.event_coord_1, INT32_MIN);
  EXPECT_EQ(u.event_coord_2, -1);
  EXPECT_EQ(u.event_coord_3, 123456);
  EXPECT_EQ(u.event_zone, 17);
  EXPECT_EQ(u.event_input, 2);  // a setting, not part of the event report
}

}  // namespace
}  // namespace rx
