// Almanac status (Bd), almanac subframe pages (Cb, Be), ephemerides (Bf, Cc) and the
// almanac page received notice (Ch).
#include "decode/almanac.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fixtures.h"
#include "link/message_table.h"

namespace rx {
namespace {

using test::Bytes;

// The payload length of a message as the decoder dispatch hands it over.
size_t payload_length(int16_t index) {
  return static_cast<size_t>(MessageTable::total_length(index) - 7);
}

Bytes summary(uint8_t valid, uint8_t wna, uint8_t toa, uint8_t sat_count, uint32_t mask) {
  return Bytes().u8(valid).u8(wna).u8(toa).u8(sat_count).be32(mask);
}

std::set<size_t> svids_in(const AlmanacSummary& s) {
  std::set<size_t> svids;
  for (size_t svid = 0; svid < s.in_almanac.size(); ++svid) {
    EXPECT_LE(s.in_almanac[svid], 1) << svid;
    if (s.in_almanac[svid] != 0) svids.insert(svid);
  }
  return svids;
}

TEST(AlmanacStatus, BdStoresBothSummariesApart) {
  const Bytes payload = Bytes()
                            .append(summary(1, 145, 147, 24, 0x00000001))
                            .append(summary(0, 7, 255, 0, 0x80000000));
  ASSERT_EQ(payload.size(), payload_length(msg::Bd));
  AlmanacStatus status;
  decode_almanac_status(payload.data(), status);

  EXPECT_EQ(status.ram.valid, 1);
  EXPECT_EQ(status.ram.wna, 145);
  EXPECT_EQ(status.ram.toa, 147u);
  EXPECT_EQ(status.ram.sat_count, 24);
  EXPECT_EQ(svids_in(status.ram), (std::set<size_t>{1}));

  EXPECT_EQ(status.eeprom.valid, 0);
  EXPECT_EQ(status.eeprom.wna, 7);
  EXPECT_EQ(status.eeprom.toa, 255u);
  EXPECT_EQ(status.eeprom.sat_count, 0);
  EXPECT_EQ(svids_in(status.eeprom), (std::set<size_t>{32}));
}

// The mask runs from SVID 32 (bit 7 of its first byte) down to SVID 1 (bit 0 of its
// last byte); every flag is rewritten, so a smaller almanac clears the others.
TEST(AlmanacStatus, SvidMaskMostSignificantBitFirst) {
  struct Case {
    uint32_t mask;
    std::set<size_t> svids;
  };
  std::set<size_t> all;
  for (size_t svid = 1; svid <= 32; ++svid) all.insert(svid);
  const std::vector<Case> cases = {
      {0x00000001, {1}},
      {0x80000000, {32}},
      {0x00018000, {16, 17}},
      {0x01000080, {8, 25}},
      {0xA5000003, {1, 2, 25, 27, 30, 32}},
      {0xFFFFFFFF, all},
      {0x00000000, {}},
  };
  AlmanacStatus status;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // After every SVID was set, whatever the previous message held.
    decode_almanac_status(Bytes()
                              .append(summary(1, 0, 0, 32, 0xFFFFFFFF))
                              .append(summary(1, 0, 0, 32, 0xFFFFFFFF))
                              .data(),
                          status);
    decode_almanac_status(
        Bytes().append(summary(1, 0, 0, 1, c.mask)).append(summary(1, 0, 0, 1, c.mask)).data(),
        status);
    EXPECT_EQ(svids_in(status.ram), c.svids);
    EXPECT_EQ(svids_in(status.eeprom), c.svids);
    EXPECT_EQ(status.ram.in_almanac[0], 0);
  }
}

Bytes subframe_payload(uint8_t subframe, uint8_t page, uint8_t first_byte) {
  Bytes b;
  b.u8(subframe).u8(page);
  for (uint8_t k = 0; k < 24; ++k) b.u8(static_cast<uint8_t>(first_byte + k));
  return b;
}

TEST(Subframe, CbStoresSubframePageAndWordsInWireOrder) {
  const Bytes payload = subframe_payload(4, 25, 0x0A);
  ASSERT_EQ(payload.size(), payload_length(msg::Cb));
  SubframeRecord record;
  decode_subframe(payload.data(), record);
  EXPECT_EQ(record.subframe, 4);
  EXPECT_EQ(record.page, 25);
  for (size_t w = 0; w < 8; ++w) {
    for (size_t b = 0; b < 3; ++b) EXPECT_EQ(record.words[w][b], 0x0A + w * 3 + b) << w << b;
  }
}

// Be, the one-byte acknowledgement of the almanac request, goes through the same
// decoder and must not disturb the page that the almanac data page shows.
TEST(Subframe, BeAcknowledgementKeepsTheLastPage) {
  SubframeRecord record;
  decode_subframe(subframe_payload(5, 3, 0x80).data(), record);
  const SubframeRecord before = record;
  const Bytes be = Bytes().u8(0x01);
  ASSERT_EQ(be.size(), payload_length(msg::Be));
  decode_subframe(be.data(), record);
  EXPECT_EQ(record, before);
}

TEST(Subframe, ChRenewsSubframeAndPageAndKeepsTheWords) {
  SubframeRecord record;
  decode_subframe(subframe_payload(5, 3, 0x80).data(), record);
  const auto words = record.words;
  const Bytes ch = Bytes().u8(4).u8(18);
  ASSERT_EQ(ch.size(), payload_length(msg::Ch));
  decode_almanac_subframe_received(ch.data(), record);
  EXPECT_EQ(record.subframe, 4);
  EXPECT_EQ(record.page, 18);
  EXPECT_EQ(record.words, words);
}

Bytes ephemeris_payload(uint8_t svid, uint8_t seed) {
  Bytes b;
  b.u8(svid);
  for (uint8_t k = 0; k < 72; ++k) b.u8(static_cast<uint8_t>(seed + 3 * k));
  return b;
}

EphemerisBlock block_of(uint8_t seed) {
  EphemerisBlock block{};
  for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<uint8_t>(seed + 3 * k);
  return block;
}

// Each SVID keeps its own block until a newer ephemeris for it arrives; an SVID beyond
// the store is dropped whole and current_svid keeps its value.
TEST(Ephemeris, BlocksAccumulatePerSvidAndOutOfRangeSvidsAreDropped) {
  struct Step {
    uint8_t svid;
    uint8_t seed;
    uint8_t current_after;
  };
  const std::vector<Step> steps = {
      {12, 0x10, 12},  {0, 0x20, 0},   {37, 0x30, 37},  {38, 0x40, 37},
      {255, 0x50, 37}, {12, 0x60, 12}, {200, 0x70, 12},
  };
  ASSERT_EQ(ephemeris_payload(1, 0).size(), payload_length(msg::Bf));
  ASSERT_EQ(ephemeris_payload(1, 0).size(), payload_length(msg::Cc));

  EphemerisStore store;
  EphemerisStore expected;
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.svid));
    decode_ephemeris(ephemeris_payload(s.svid, s.seed).data(), store);
    if (s.svid < 38) expected.ephemeris[s.svid] = block_of(s.seed);
    expected.current_svid = s.current_after;
    EXPECT_EQ(store, expected);
  }
  EXPECT_EQ(store.ephemeris[12], block_of(0x60));
  EXPECT_EQ(store.ephemeris[0], block_of(0x20));
  EXPECT_EQ(store.ephemeris[37], block_of(0x30));
}

// A payload shorter than its message is not a message: the records stay as they were.
TEST(AlmanacDecoders, ShortPayloadsLeaveTheRecordsAlone) {
  Model model;
  decode_almanac_status(
      Bytes().append(summary(1, 9, 9, 3, 7)).append(summary(1, 9, 9, 3, 7)).data(),
      model.almanac_status);
  decode_subframe(subframe_payload(5, 3, 0x80).data(), model.subframe);
  decode_ephemeris(ephemeris_payload(3, 0x11).data(), model.ephemeris);
  const Model before = model;

  const Bytes bd = Bytes().append(summary(0, 1, 1, 1, 1)).fill(7, 0xEE);  // 15 of 16 bytes
  decode_almanac_status(bd.data(), model.almanac_status);
  const std::vector<uint8_t> cb = subframe_payload(1, 1, 0).data();
  decode_subframe(Payload(cb).first(25), model.subframe);
  const std::vector<uint8_t> bf = ephemeris_payload(4, 0x22).data();
  decode_ephemeris(Payload(bf).first(72), model.ephemeris);
  decode_almanac_subframe_received(Bytes().u8(9).data(), model.subframe);
  decode_almanac_subframe_received(Payload(), model.subframe);
  decode_ephemeris(Payload(), model.ephemeris);

  EXPECT_EQ(model, before);
}

}  // namespace
}  // namespace rx
