// Visible satellites (Bb), DOP tables (Bc, Ec) and selection information (Cd, Fd).
#include <gtest/gtest.h>

#include <array>

#include "decode/decode.h"
#include "fixtures.h"

namespace rx {
namespace {

using test::Bytes;
using test::decode;

// Feeds hand-built payloads through decode() into a Model, then compares the visibility, dop_table
// and selection it filled with the values that went in. The same Visible array is both serialized
// into the payload and used as the expectation, so the two sides can't drift apart. The DOP rows
// follow a formula that the builder and the checker each compute. Several tests preset the Model
// or decode a first message, because what a message must leave alone is checked as well as what it
// stores.
struct Visible {
  uint8_t svid = 0;
  int16_t doppler = 0;
  int8_t elevation = 0;
  uint16_t azimuth = 0;
  uint8_t health = 0;
};

// Seven bytes per entry, 84 in all. The entries have no padding between them, so the order of
// these writes is the wire layout.
Bytes visible_list(const std::array<Visible, 12>& list) {
  Bytes b;
  for (const Visible& v : list) {
    b.u8(v.svid).s16(v.doppler).u8(static_cast<uint8_t>(v.elevation)).be16(v.azimuth);
    b.u8(v.health);
  }
  return b;
}

// Neighbouring entries differ in every field, so a shifted or swapped entry shows. Doppler runs
// from -4000 to 3700 and elevation from -5 to 50, covering both signs; azimuth passes 255 from the
// tenth entry on and so needs both its bytes.
std::array<Visible, 12> sample_list(uint8_t first_svid) {
  std::array<Visible, 12> list{};
  for (uint8_t i = 0; i < 12; ++i) {
    list[i] = {uint8_t(first_svid + i), int16_t(-4000 + 700 * i), int8_t(5 * i - 5),
               uint16_t(30 * i), uint8_t(i % 3)};
  }
  return list;
}

void expect_list(const std::array<VisibleSatellite, 12>& got, const std::array<Visible, 12>& want) {
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].svid, want[i].svid);
    EXPECT_EQ(got[i].doppler, want[i].doppler);
    EXPECT_EQ(got[i].elevation, want[i].elevation);
    EXPECT_EQ(got[i].azimuth, want[i].azimuth);
    EXPECT_EQ(got[i].health, want[i].health);
  }
}

// Nine combinations of a DOP of (row + 1) tenths and SVIDs row*10 + place + 1.
Bytes combinations(size_t satellites) {
  Bytes b;
  for (uint32_t row = 0; row < 9; ++row) {
    b.be16(row + 1);
    // With at most eight places per row, no SVID repeats in the table: row 0 starts at 1, row 8
    // ends at 88, which still fits a byte.
    for (uint32_t place = 0; place < satellites; ++place) b.u8(row * 10 + place + 1);
  }
  return b;
}

// Places from `satellites` up to 8 aren't on the wire and must still hold what the caller put
// there before decoding.
void expect_combinations(const std::array<DopCombination, 9>& got, size_t satellites,
                         uint8_t untouched_svid) {
  for (size_t row = 0; row < 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(got[row].xdop, row + 1);
    for (size_t place = 0; place < 8; ++place) {
      EXPECT_EQ(got[row].svids[place], place < satellites ? row * 10 + place + 1 : untouched_svid)
          << place;
    }
  }
}

TEST(VisibleSatellites, BbStoresTheCountAndAllTwelveEntries) {
  // The count doesn't limit what is stored: even with 0, all twelve entries are expected.
  for (uint8_t count : {uint8_t{0}, uint8_t{7}, uint8_t{12}}) {
    SCOPED_TRACE(int(count));
    const auto list = sample_list(3);
    Model m;
    decode(m, "Bb", Bytes().u8(count).append(visible_list(list)));
    EXPECT_EQ(m.visibility.count, count);
    expect_list(m.visibility.satellites, list);
    EXPECT_EQ(m.visibility.satellites[0].elevation, -5);  // wire byte FB
  }
}

TEST(VisibleSatellites, ACountAboveTwelveDropsTheWholeMessage) {
  Model m;
  // A valid message first, so that the state to be kept differs from a fresh Model; the rejected
  // list starts at SVID 20, so even a partial write would break the comparison.
  decode(m, "Bb", Bytes().u8(4).append(visible_list(sample_list(1))));
  const SatelliteVisibility before = m.visibility;
  decode(m, "Bb", Bytes().u8(13).append(visible_list(sample_list(20))));
  EXPECT_TRUE(m.visibility == before);
}

// The list carries no time: it takes that of the last position, when there is one
// with a time of day in its ranges.
TEST(VisibleSatellites, BbTakesTheTimeOfTheLastPosition) {
  struct Case {
    uint8_t month, hour, minutes;
    double seconds;
    bool known;
  };
  const Case cases[] = {
      {0, 12, 0, 0.0, false},                                // no position yet
      {11, 14, 7, 9.25, true},                               // whole seconds shown
      {11, 23, 59, 59.999, true}, {11, 14, 7, 62.3, false},  // seconds past the minute
      {11, 24, 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.hour) << ":" << int(c.minutes) << ":" << c.seconds);
    Model m;
    m.position.month = c.month;
    m.position.hour = c.hour;
    m.position.minutes = c.minutes;
    m.position.seconds = c.seconds;
    EXPECT_FALSE(m.visibility.received);
    decode(m, "Bb", Bytes().u8(3).append(visible_list(sample_list(1))));
    // Set by the list itself, even in the cases where the time stays unknown.
    EXPECT_TRUE(m.visibility.received);
    EXPECT_EQ(m.visibility.time.known, c.known);
    if (c.known) {
      EXPECT_EQ(m.visibility.time.hour, c.hour);
      EXPECT_EQ(m.visibility.time.minutes, c.minutes);
      // The cast truncates: 59.999 is expected as 59, where rounding would give an impossible 60.
      EXPECT_EQ(m.visibility.time.seconds, static_cast<int>(c.seconds));
    }
  }
}

TEST(DopTable, BcAndEcStoreCodeCountSelectionAndNineCombinations) {
  struct Case {
    const char* id;
    size_t satellites;
    uint8_t wire_code, valid, selection;
    uint16_t dop_code;
  };
  const Case cases[] = {
      {"Bc", 6, 1, 9, 4, 2},  // PDOP
      {"Ec", 8, 3, 5, 5, 4},  // VDOP
      {"Ec", 8, 4, 0, 6, 3},  // TDOP
      {"Bc", 6, 7, 9, 4, 1},  // unknown wire code: the HDOP set before stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " wire code " << int(c.wire_code));
    Model m;
    // None of the known wire codes here maps to 1, so only the unknown code 7 can end with this
    // preset.
    m.dop_table.dop_code = 1;
    // 0xEE is 238, above the largest SVID sent (88). After "Bc", with six satellites per row, the
    // last two places must still show it; "Ec" overwrites all eight.
    for (auto& combination : m.dop_table.combinations) combination.svids.fill(0xEE);
    decode(m, c.id,
           Bytes().u8(c.wire_code).u8(c.valid).u8(c.selection).append(combinations(c.satellites)));
    EXPECT_EQ(m.dop_table.dop_code, c.dop_code);
    EXPECT_EQ(m.dop_table.valid_count, c.valid);
    EXPECT_EQ(m.dop_table.selection, c.selection);
    expect_combinations(m.dop_table.combinations, c.satellites, 0xEE);
  }
}

// The table follows the DOP code directly, without the valid count and selection bytes of Bc and
// Ec. The size is 164 bytes with six satellites per combination and 182 with eight.
Bytes selection_payload(uint8_t count, const std::array<Visible, 12>& list, uint8_t wire_code,
                        size_t satellites) {
  return Bytes()
      .u8(11)      // month
      .u8(30)      // day
      .be16(1997)  // year
      .u8(23)      // hour
      .u8(59)      // minutes
      .u8(count)
      .append(visible_list(list))
      .u8(wire_code)
      .append(combinations(satellites));
}

TEST(SatelliteSelection, CdAndFdStoreTimeTagListAndTable) {
  struct Case {
    const char* id;
    size_t satellites;
  };
  for (const Case& c : {Case{"Cd", 6}, Case{"Fd", 8}}) {
    SCOPED_TRACE(c.id);
    const auto list = sample_list(9);
    Model m;
    for (auto& combination : m.selection.combinations) combination.svids.fill(0xEE);
    decode(m, c.id, selection_payload(10, list, 2, c.satellites));
    const SatelliteSelectionInfo& s = m.selection;
    EXPECT_EQ(s.month, 11);
    EXPECT_EQ(s.day, 30);
    EXPECT_EQ(s.year, 1997);
    EXPECT_EQ(s.hour, 23);
    EXPECT_EQ(s.minutes, 59);
    EXPECT_EQ(s.count, 10);
    expect_list(s.satellites, list);
    EXPECT_EQ(s.dop_code, 1);  // wire 2 is HDOP
    expect_combinations(s.combinations, c.satellites, 0xEE);
  }
}

// Unlike Bb, where a bad count drops everything, only the count and the list are held back here.
TEST(SatelliteSelection, ACountAboveTwelveKeepsTheLastListButTakesTimeAndTable) {
  const auto first = sample_list(1);
  Model m;
  decode(
      m, "Cd",
      Bytes().u8(1).u8(1).be16(1990).u8(0).u8(0).u8(5).append(visible_list(first)).u8(0).fill(72));
  decode(m, "Cd", selection_payload(13, sample_list(20), 4, 6));
  EXPECT_EQ(m.selection.month, 11);
  EXPECT_EQ(m.selection.year, 1997);
  EXPECT_EQ(m.selection.minutes, 59);
  EXPECT_EQ(m.selection.count, 5);
  expect_list(m.selection.satellites, first);
  EXPECT_EQ(m.selection.dop_code, 3);  // wire 4 is TDOP
  // Neither message carries the last two places of a row, so they keep the 0 of a new Model.
  expect_combinations(m.selection.combinations, 6, 0);
}

}  // namespace
}  // namespace rx
