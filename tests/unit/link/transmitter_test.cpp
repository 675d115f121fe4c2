/*
 * Checks how a typed word of "@@", an identifier and hex digits becomes a complete frame, and how
 * a frame is sent to the port. The builder returns the frame's length, or 0 for a word it refuses.
 * Sending reports time-outs through a callback, which the tests count against the scripted port.
 */
#include "link/transmitter.h"

#include <gtest/gtest.h>

#include <string>

#include "link_fixtures.h"

namespace rx::testing {
namespace {

Bytes built(const TransmitBuffer& buffer, uint16_t length) {
  return Bytes(buffer.begin(), buffer.begin() + length);
}

TEST(HexFrames, TypedWordsBecomeFramesWithChecksumAndLineEnd) {
  struct Case {
    std::string word;
    Bytes frame;
  };
  const Case cases[] = {
      {"@@Ba01", {0x40, 0x40, 0x42, 0x61, 0x01, 0x22, 0x0D, 0x0A}},
      {"@@Cf", {0x40, 0x40, 0x43, 0x66, 0x25, 0x0D, 0x0A}},
      {"@@Ag0a", {0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A}},
      {"@@Ag0A", {0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A}},
      {"@@Bb00fFAb7c", frame("Bb", {0x00, 0xFF, 0xAB, 0x7C})},
      // The identifier is not checked: the receiver's answer is the judge.
      {"@@zz9", {}},
      {"@@Zz99", frame("Zz", {0x99})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TransmitBuffer buffer;
    // The fill makes the zero behind the frame prove something: it can only be there if the call
    // wrote it.
    buffer.fill(0xEE);
    const uint16_t length = frame_from_hex_text(c.word, buffer);
    ASSERT_EQ(length, c.frame.size());
    if (length == 0) continue;
    EXPECT_EQ(built(buffer, length), c.frame);
    EXPECT_EQ(buffer[length], 0) << "zero byte behind the frame";
  }
}

TEST(HexFrames, MalformedWordsAreRefusedAndBuildNothing) {
  // Framing takes 7 bytes and each payload byte two digits, so size - 7 payload bytes fill the
  // buffer exactly and size - 6 are one too many.
  const std::string too_long = "@@Zz" + std::string(2 * (kTransmitBufferSize - 6), '0');
  const std::string longest = "@@Zz" + std::string(2 * (kTransmitBufferSize - 7), '0');
  const std::string words[] = {"@@Ba0", "@@Ba0g", "@@Ba 1", "@@Ba01-1", "@@B", "", too_long};
  for (const std::string& word : words) {
    SCOPED_TRACE(word.substr(0, 12));
    TransmitBuffer buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(frame_from_hex_text(word, buffer), 0);
    // Even the first byte must be untouched, so the whole word is judged before anything is
    // written; "@@Ba01-1" goes wrong only after a valid beginning.
    EXPECT_EQ(buffer[0], 0xEE);
  }
  TransmitBuffer buffer;
  EXPECT_EQ(frame_from_hex_text(longest, buffer), kTransmitBufferSize);
  EXPECT_EQ(buffer[kTransmitBufferSize - 1], 0x0A);
}

TEST(Transmit, SendsEveryByteAndReportsEachTimeOut) {
  ScriptedSerialPort port;
  int timeouts = 0;
  const Bytes cf = frame("Cf");
  // An empty frame counts as success and sends nothing.
  EXPECT_TRUE(transmit_frame(port, std::span<const uint8_t>(cf.data(), 0), [&] { ++timeouts; }));
  EXPECT_TRUE(port.sent.empty());

  EXPECT_TRUE(transmit_frame(port, cf, [&] { ++timeouts; }));
  EXPECT_EQ(port.sent, cf);
  EXPECT_EQ(timeouts, 0);

  port.time_out_sends = true;
  EXPECT_TRUE(transmit_frame(port, cf, [&] { ++timeouts; }));
  // One call for each of the seven bytes of Cf: a time-out does not stop the bytes that follow,
  // and the result stays true.
  EXPECT_EQ(timeouts, 7);
}

}  // namespace
}  // namespace rx::testing
