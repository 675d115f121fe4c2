// Receiver state (Ca, Fa, RA, Cg, Cj), beacon answers (Db, Dd), factory tests (Ta, Tb)
// and channel control logic (Tc, Td).
#include "decode/receiver_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fixtures.h"
#include "link/message_table.h"

namespace rx {
namespace {

using test::Bytes;

// Payload bytes of a message of this identifier, checked against its table length.
std::vector<uint8_t> payload_of(const char* id, const Bytes& payload) {
  const int16_t index = test::index_of(id);
  // The 7 bytes are the framing around the payload. A mismatch is reported without ending the
  // test, since an ASSERT macro cannot be used in a function that returns a value.
  EXPECT_EQ(payload.size() + 7, static_cast<size_t>(MessageTable::total_length(index))) << id;
  return payload.data();
}

// Ca and Fa carry the result word alone, 2 bytes. RA carries 5: the word, the board byte and two
// more that reach neither field, filled here with 0xEE. The flag tells the decoder whether a board
// byte follows.
TEST(SelfTestDecoder, ResultWordAndBoardByte) {
  struct Case {
    const char* id;
    bool board_byte_follows;
    Bytes payload;
    uint16_t result_word;
    uint8_t board_byte;  // expected; the record starts with 0x5A
  };
  // The last case sends zeros in both fields, which must replace the values already there just as
  // other values do.
  const std::vector<Case> cases = {
      {"Ca", false, Bytes().be16(0x0600), 0x0600, 0x5A},
      {"Fa", false, Bytes().be16(0xFFFF), 0xFFFF, 0x5A},
      {"RA", true, Bytes().be16(0x8001).u8(0x30).fill(2, 0xEE), 0x8001, 0x30},
      {"RA", true, Bytes().be16(0).u8(0).fill(2, 0xEE), 0x0000, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The starting values differ from every expected result word and from both RA board bytes, so
    // a field that is not written is noticed. For Ca and Fa the 0x5A must survive.
    SelfTestResult result{.result_word = 0x1234, .board_byte = 0x5A};
    decode_self_test(payload_of(c.id, c.payload), c.board_byte_follows, result);
    EXPECT_EQ(result.result_word, c.result_word);
    EXPECT_EQ(result.board_byte, c.board_byte);
  }
}

// The decoder fills two fields by different rules: operating_mode takes 0 or 1 and otherwise keeps
// its value, while answered_mode takes the byte as it came. A wire byte of 255 therefore leaves
// operating_mode at 1 and sets answered_mode to 255.
TEST(ReceiverModeDecoder, OnlyIdleAndPositionFixAreKept) {
  struct Case {
    uint8_t wire;
    uint8_t expected;  // the record holds 1 before
  };
  const std::vector<Case> cases = {{0, 0}, {1, 1}, {2, 1}, {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wire));
    // A new record for each case, so the 0 stored by the first case does not reach the ones that
    // expect the old 1.
    ReceiverMode mode{.operating_mode = 1};
    decode_receiver_mode(payload_of("Cg", Bytes().u8(c.wire)), mode);
    EXPECT_EQ(mode.operating_mode, c.expected);
    EXPECT_EQ(mode.answered_mode, c.wire);  // the answer itself, for its response line
  }
}

// The identification text of 287 characters, byte i being 'A' + i % 26.
Bytes identification_text() {
  Bytes text;
  // The frame length less its 7 framing bytes gives the 287. The letters repeat every 26 bytes, so
  // a copy shifted by a few bytes does not compare equal.
  for (size_t i = 0; i < kIdFrameLength - 7; ++i) text.u8('A' + i % 26);
  return text;
}

// This decoder takes the whole frame, with its leading characters and its line end, where the
// other decoders tested here take the payload alone.
TEST(IdentificationDecoder, KeepsTheWholeFrame) {
  const std::vector<uint8_t> frame = test::frame("Cj", identification_text());
  // Must stop the test on failure: the comparison below reads as many bytes from frame_copy as the
  // frame has, and a longer frame would run past its end.
  ASSERT_EQ(frame.size(), kIdFrameLength);
  ReceiverIdFrame id;
  decode_identification(frame, id);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), id.frame_copy.begin()));
  EXPECT_EQ(id.frame_copy[0], '@');
  EXPECT_EQ(id.frame_copy[3], 'j');
  EXPECT_EQ(id.frame_copy[kIdFrameLength - 1], '\n');
}

// More bytes than the table length are not copied; a shorter span is copied as far as
// it goes and the rest of the previous copy is cleared.
TEST(IdentificationDecoder, CopiesNoMoreThanTheTableLengthAndNoMoreThanGiven) {
  std::vector<uint8_t> longer = test::frame("Cj", identification_text());
  longer.insert(longer.end(), 10, 0xFF);
  ReceiverIdFrame id;
  decode_identification(longer, id);
  // The comparison runs over frame_copy, so its length sets the limit and the ten extra bytes are
  // left out.
  EXPECT_TRUE(std::equal(id.frame_copy.begin(), id.frame_copy.end(), longer.begin()));

  // The same record is used again, still full of text from the first call, so bytes from index 20
  // on that were not cleared would show.
  const std::vector<uint8_t> shorter(longer.begin(), longer.begin() + 20);
  decode_identification(shorter, id);
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), id.frame_copy.begin()));
  // ASSERT ends the test at the first byte left over instead of reporting each of them.
  for (size_t i = shorter.size(); i < kIdFrameLength; ++i) ASSERT_EQ(id.frame_copy[i], 0) << i;
}

TEST(BeaconDecoders, StatusFields) {
  // The answer fields start with values of their own, which a Db message must leave as they are.
  BeaconStatus status{.answer_param1 = 7, .answer_param2 = 8, .answer_command = 'B'};
  decode_beacon_status(payload_of("Db", Bytes()
                                            .u8(97)      // good bit rate, %
                                            .u8(1)       // search mode
                                            .u8(3)       // blanking count
                                            .s16(-1234)  // signal strength
                                            .u8(0xF6)    // snr -10 dB
                                            .be16(3105)  // 310.5 kHz
                                            .u8(200)     // bit rate
                                            .u8(2)       // lock
                                            .u8(9)),     // last RTCM type
                       status);
  EXPECT_EQ(status.good_bit_rate, 97);
  EXPECT_EQ(status.search_mode, 1);
  EXPECT_EQ(status.blanking_count, 3);
  EXPECT_EQ(status.signal_strength, -1234);
  // The byte is read as signed: 0xF6 is 246, and 246 - 256 = -10.
  EXPECT_EQ(status.snr, -10);
  // Kept in tenths of a kilohertz as received, not scaled.
  EXPECT_EQ(status.beacon_frequency, 3105);
  EXPECT_EQ(status.bit_rate, 200);
  EXPECT_EQ(status.lock_status, 2);
  EXPECT_EQ(status.last_rtcm_type, 9);
  // The answer fields belong to Dd.
  EXPECT_EQ(status.answer_param1, 7);
  EXPECT_EQ(status.answer_param2, 8);
  EXPECT_EQ(status.answer_command, 'B');
}

// The four payload bytes of a Dd answer. The command letter comes last and decides whether the two
// parameters also become a directory entry.
std::vector<uint8_t> beacon_answer(uint16_t param1, uint8_t param2, char command) {
  return payload_of("Dd", Bytes().be16(param1).u8(param2).u8(static_cast<uint8_t>(command)));
}

// Every answer updates the answer fields of the status, but an entry is added to the directory for
// the letter 'D' alone.
TEST(BeaconDecoders, OnlyDirectoryAnswersFillTheDirectory) {
  BeaconStatus status;
  BeaconDirectory directory;
  decode_beacon_answer(beacon_answer(0xFFFF, 0x80, 'B'), status, directory);
  EXPECT_EQ(status.answer_param1, 0xFFFF);
  EXPECT_EQ(status.answer_param2, 0x80);
  EXPECT_EQ(status.answer_command, 'B');
  // Comparing with a new directory covers the count and the entries at once.
  EXPECT_EQ(directory, BeaconDirectory{});

  // Each entry goes to the slot given by entry_count, which then grows by one: 2850 lands in slot
  // 0 and 3250 in slot 1.
  decode_beacon_answer(beacon_answer(2850, 5, 'D'), status, directory);
  decode_beacon_answer(beacon_answer(3250, 6, 'D'), status, directory);
  decode_beacon_answer(beacon_answer(1111, 7, 'd'), status, directory);  // letters are exact
  EXPECT_EQ(directory.entry_count, 2);
  EXPECT_EQ(directory.directory[0], (BeaconDirectoryEntry{2850, 5}));
  EXPECT_EQ(directory.directory[1], (BeaconDirectoryEntry{3250, 6}));
  // The answer with the small 'd' left no entry here, although the status below shows it was
  // decoded.
  EXPECT_EQ(directory.directory[2], BeaconDirectoryEntry{});
  EXPECT_EQ(status.answer_command, 'd');
}

TEST(BeaconDecoders, DirectoryStopsAt128Entries) {
  BeaconStatus status;
  BeaconDirectory directory;
  // One answer more than the table holds. The frequencies run from 2800 to 2928, so the last slot,
  // 127, must hold 2927 and 2928 finds no room.
  for (uint16_t i = 0; i < 129; ++i) {
    decode_beacon_answer(beacon_answer(static_cast<uint16_t>(2800 + i), 1, 'D'), status, directory);
  }
  EXPECT_EQ(directory.entry_count, 128);
  EXPECT_EQ(directory.directory[127].frequency, 2927);
  // The dropped answer still counts as the last answer.
  EXPECT_EQ(status.answer_param1, 2928);

  // A count the request reset starts over.
  directory.entry_count = 0;
  // The count alone decides where the next entry goes, so 3000 replaces the 2800 in slot 0 of the
  // full table.
  decode_beacon_answer(beacon_answer(3000, 2, 'D'), status, directory);
  EXPECT_EQ(directory.entry_count, 1);
  EXPECT_EQ(directory.directory[0], (BeaconDirectoryEntry{3000, 2}));
}

TEST(FactoryTestDecoders, OscillatorAndSatelliteOffset) {
  FactoryTestResult factory;
  // The two bytes of 0xFEDC differ, which shows a wrong byte order, and its top bit is set, which
  // shows a signed reading.
  decode_factory_test(payload_of("Ta", Bytes().be16(0xFEDC).u8(0x7F).be16(0x0102)), factory);
  EXPECT_EQ(factory, (FactoryTestResult{0xFEDC, 0x7F, 0x0102}));

  // The record starts without zeros, so the channel 0 in the message has to be written to pass.
  SatelliteOffsetResult offset{3, 14, 99};
  decode_satellite_offset(payload_of("Tb", Bytes().u8(0).u8(31).be16(0xABCD)), offset);
  EXPECT_EQ(offset, (SatelliteOffsetResult{0, 31, 0xABCD}));  // channel 0 is stored too
}

// The 12 bytes that Tc and Td both begin with. The caller appends the entries of its own message
// to the returned copy.
Bytes logic_common() {
  return Bytes()
      .u8(4)        // application
      .u8(2)        // select logic
      .s16(-300)    // velocity
      .s16(32767)   //
      .s16(-32768)  //
      .s16(-1500)   // oscillator estimate, Hz
      .u8(1)        // recalculate
      .u8(1);       // phase-1 search
}

// The counterpart of logic_common: a value changed there must be changed here too. The velocity
// limits 32767 and -32768 check that all 16 bits and the sign are kept.
void expect_logic_common(const ChannelControlLogic& logic) {
  EXPECT_EQ(logic.application, 4);
  EXPECT_EQ(logic.select_logic, 2);
  EXPECT_EQ(logic.velocity, (std::array<int16_t, 3>{-300, 32767, -32768}));
  EXPECT_EQ(logic.osc_estimate, -1500);
  EXPECT_EQ(logic.osc_recalc, 1);
  EXPECT_EQ(logic.ph1_search, 1);
}

TEST(ChannelLogicDecoders, MessageOneFillsSixEntries) {
  // Six entries of 7 bytes follow the common part, 54 bytes in all, which payload_of compares with
  // the table length.
  Bytes payload = logic_common();
  for (int i = 0; i < 6; ++i) {
    payload.u8(static_cast<uint32_t>(i + 1)).u8(static_cast<uint32_t>(i % 4));
    payload.u8(static_cast<uint32_t>(i)).s16(-100 * i).s16(1000 + i);
  }
  ChannelControlLogic logic;
  // A mark in the table of the other message, to show that decoding Tc does not touch it.
  logic.logic2[1].code_range = 77;
  decode_channel_logic_1(payload_of("Tc", payload), logic);
  expect_logic_common(logic);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const ChannelLogicEntry& e = logic.logic1[static_cast<size_t>(i)];
    // The values stand in the order of the entry's fields; for i = 3 they are 4, 3, 3, -300 and
    // 1003. The casts are needed because braces do not allow narrowing from int.
    EXPECT_EQ(e, (ChannelLogicEntry{static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i % 4),
                                    static_cast<uint8_t>(i), static_cast<int16_t>(-100 * i),
                                    static_cast<int16_t>(1000 + i)}));
  }
  EXPECT_EQ(logic.logic2[1].code_range, 77);  // message #2's table is left alone
}

TEST(ChannelLogicDecoders, MessageTwoFillsTwoEntries) {
  Bytes payload = logic_common();
  // Each of the two entries takes 18 bytes, so the payload has 12 + 36 = 48. This one carries the
  // lowest 32-bit value, written as -2147483647 - 1 because 2147483648 does not fit an int.
  payload.u8(0)
      .u8(12)
      .u8(3)
      .u8(5)
      .u8(1)
      .u8(200)
      .s16(-2)
      .s16(-4000)
      .s32(-2147483647 - 1)
      .s32(0x7FFFFFFF);
  // The signs are the other way round from the first entry, so swapped entries or fields do not
  // pass.
  payload.u8(7).u8(32).u8(1).u8(0).u8(0).u8(1).s16(32767).s16(4000).s32(123456).s32(-654321);
  ChannelControlLogic logic;
  // A mark in the last entry of the Tc table, which a Td message must leave alone.
  logic.logic1[5].id = 9;
  decode_channel_logic_2(payload_of("Td", payload), logic);
  expect_logic_common(logic);
  EXPECT_EQ(logic.logic2[0],
            (ChannelLogicDetail{0, 12, 3, 5, 1, 200, -2, -4000, -2147483647 - 1, 0x7FFFFFFF}));
  EXPECT_EQ(logic.logic2[1], (ChannelLogicDetail{7, 32, 1, 0, 0, 1, 32767, 4000, 123456, -654321}));
  EXPECT_EQ(logic.logic1[5].id, 9);  // message #1's table is left alone
}

}  // namespace
}  // namespace rx
