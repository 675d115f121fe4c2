// The fix history: the position decoders (Ba, Ea and the link unit's Rn) add one fix per
// solution, the oldest giving way to the newest once 500 are held.
#include "model/fix_history.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "conversions/conversions.h"
#include "fixtures.h"

namespace rx {
namespace {

using test::Bytes;
using test::decode;

// A Ba or Ea payload with the fields the history takes; the channels are idle.
Bytes position(int32_t latitude_mas, int32_t longitude_mas, uint8_t status, size_t channels,
               uint8_t second = 30) {
  Bytes b;
  b.u8(3).u8(9).be16(2024).u8(10).u8(15).u8(second).be32(500000000);
  b.s32(latitude_mas).s32(longitude_mas).s32(40012).s32(35000);  // heights, cm
  b.be16(0).be16(0).be16(23).u8(0).u8(9).u8(7);  // speed, heading, DOP 2.3, type, vis, tracked
  b.fill(channels * 4);
  b.u8(status);
  return b;
}

Bytes event(int32_t coord_1, int32_t coord_2, int32_t coord_3) {
  Bytes b;
  b.u8(11).u8(2).be16(2025).u8(8).u8(1).u8(59).be16(125);
  return b.s32(coord_1).s32(coord_2).s32(coord_3).u8(0);
}

TEST(FixHistory, BaAndEaWithAFixAddOneEachWithTimeDopAndTracking) {
  Model m;
  DecodeOptions options;
  options.reference = {0.5, 0.1, 300.0};
  decode(m, "Ba", position(171000000, 30600000, kStatus3D, 6), options);
  decode(m, "Ea", position(171000100, 30600200, kStatus2D | kStatusDifferential, 8, 31), options);
  ASSERT_EQ(m.fixes.count, 2);
  EXPECT_EQ(m.fixes.stored, 2u);
  const Fix& first = m.fixes.at(0);
  EXPECT_EQ(first.message, msg::Ba);
  EXPECT_DOUBLE_EQ(first.latitude, mas_to_radians(171000000));
  EXPECT_DOUBLE_EQ(first.longitude, mas_to_radians(30600000));
  EXPECT_DOUBLE_EQ(first.height, 400.12);
  EXPECT_EQ(first.year, 2024);
  EXPECT_EQ(first.month, 3);
  EXPECT_EQ(first.day, 9);
  EXPECT_EQ(first.hour, 10);
  EXPECT_EQ(first.minutes, 15);
  EXPECT_DOUBLE_EQ(first.seconds, 30.5);
  EXPECT_DOUBLE_EQ(first.dop, 2.3);
  EXPECT_EQ(first.tracked, 7);
  const Fix& newest = m.fixes.newest();
  EXPECT_EQ(newest.message, msg::Ea);
  EXPECT_DOUBLE_EQ(newest.longitude, mas_to_radians(30600200));
  EXPECT_EQ(m.fixes.reference, options.reference);
}

// A propagated position, one without enough satellites and one with no status bits are
// not measurements: the history keeps what it had.
TEST(FixHistory, PositionsWithoutAFixStayOut) {
  Model m;
  decode(m, "Ba", position(1000, 2000, kStatus3D, 6));
  for (uint8_t status : {uint8_t{0}, kStatusPropagated, kStatusInsufficientSats,
                         uint8_t(kStatusBadGeometry | kStatusBadAlmanac)}) {
    decode(m, "Ba", position(9000, 9000, status, 6));
  }
  EXPECT_EQ(m.fixes.count, 1);
  EXPECT_DOUBLE_EQ(m.fixes.newest().latitude, mas_to_radians(1000));
}

// The link unit's event joins the history in the geodetic system only, where its
// coordinates are latitude and longitude.
TEST(FixHistory, ALinkUnitEventAddsAFixInTheGeodeticSystemOnly) {
  Model m;
  decode(m, "Rn", event(171000000, -30600000, 123456));
  ASSERT_EQ(m.fixes.count, 1);
  const Fix& fix = m.fixes.newest();
  EXPECT_EQ(fix.message, msg::Rn);
  EXPECT_DOUBLE_EQ(fix.latitude, mas_to_radians(171000000));
  EXPECT_DOUBLE_EQ(fix.longitude, mas_to_radians(-30600000));
  EXPECT_DOUBLE_EQ(fix.height, 1234.56);
  EXPECT_EQ(fix.year, 2025);
  EXPECT_EQ(fix.hour, 8);
  EXPECT_DOUBLE_EQ(fix.seconds, 59.125);
  EXPECT_EQ(fix.dop, 0.0);
  EXPECT_EQ(fix.tracked, 0);

  for (uint8_t system : {1, 2, 3, 4, 5, 6, 7}) {
    m.link_unit.coordinate_system = system;
    decode(m, "Rn", event(500000, 600000, 700));
  }
  EXPECT_EQ(m.fixes.count, 1);
  EXPECT_EQ(m.link_unit.event_coord_1, 500000);  // the event itself is still stored

  // Said to be geodetic, but a UTM northing (the system was set before the capture began).
  m.link_unit.coordinate_system = 0;
  decode(m, "Rn", event(526080317, 46214919, 700));
  EXPECT_EQ(m.fixes.count, 1);
}

TEST(FixHistory, KeepsTheLast500OldestFirst) {
  FixHistory h;
  for (int k = 0; k < 1234; ++k) {
    Fix fix;
    fix.seconds = k;
    h.add(fix);
    if (k == 0) {
      EXPECT_EQ(h.count, 1);
      EXPECT_EQ(h.newest().seconds, 0.0);
    }
    if (k == 499) {
      EXPECT_EQ(h.count, 500);
      EXPECT_EQ(h.at(0).seconds, 0.0);
      EXPECT_EQ(h.newest().seconds, 499.0);
    }
    if (k == 500) {
      EXPECT_EQ(h.count, 500);
      EXPECT_EQ(h.at(0).seconds, 1.0);
      EXPECT_EQ(h.newest().seconds, 500.0);
    }
  }
  EXPECT_EQ(h.count, 500);
  EXPECT_EQ(h.stored, 1234u);
  for (size_t i = 0; i < 500; ++i) ASSERT_EQ(h.at(i).seconds, 734.0 + i) << i;
}

}  // namespace
}  // namespace rx
