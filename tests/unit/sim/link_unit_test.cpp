// The link unit (--link-unit): its P and R answers, its position reports in each
// coordinate system and its one-second Rw stream.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "sim/link_unit.h"
#include "sim/simulator.h"
#include "sim/track.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::kT0;
using testing::make_sim;
using testing::payload_of;
using testing::request;
using testing::SentFrame;
using testing::talk;
using Bytes = std::vector<uint8_t>;
using Ids = std::vector<std::string>;

// Sends framed requests to a simulator that runs as the link unit and compares the answer frames
// with expected bytes or with values worked out from the track. Where the moment does not matter,
// talk sends one request and returns the frames it brings back. The streaming test instead calls
// receive_bytes, tick and consume_output itself, because what is pending at a given instant is the
// thing under test. Settings stay in force inside a unit, so a test that shares one across
// requests depends on their order, and one that needs defaults makes a new unit.
std::unique_ptr<Simulator> make_unit() {
  SimulatorConfig config;
  config.link_unit = true;
  return make_sim(config);
}

TEST(LinkUnit, SettingsAndPortTablesAnswerTheValuesInForce) {
  struct Step {
    const char* name;
    Bytes frame;
    const char* id;
    Bytes answer;
  };
  // The text is 18 characters, so 22 spaces fill it up to the 40 bytes that the mail and user
  // message steps carry.
  const Bytes text40 = [] {
    Bytes t(40, ' ');
    const std::string s = "meet at the bridge";
    std::copy(s.begin(), s.end(), t.begin());
    return t;
  }();
  // The steps run in order on one unit and later answers contain earlier settings: the refused Rc
  // still answers 45 because the step before set it. Rd answers three bytes per port, so setting
  // port C changes bytes 6 to 8, and FF FF leaves the last two bytes of a port as they were. Rq,
  // Rs and Rt take the format last but answer it first in each port's pair: {1, 5, 2} comes back
  // as 2, 5 in the second pair.
  const Step steps[] = {
      {"identifier query", request("Ra", {0xFF, 0xFF}), "Ra", {0x00, 0x01}},
      {"identifier set", request("Ra", {0x00, 0x0C}), "Ra", {0x00, 0x0C}},
      {"version", request("Rf", {}), "Rf", {2, 14}},
      {"alarm enabled for 45 s", request("Rc", {1, 45}), "Rc", {1, 45}},
      {"alarm mode 3 is refused", request("Rc", {3, 10}), "Rc", {1, 45}},
      {"channels: an FF keeps its byte", request("Rj", {0xFF, 2}), "Rj", {1, 2}},
      {"differential input query", request("Rd", {0xFF, 0xFF, 0xFF, 0xFF}), "Rd",
       {0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0}},
      {"differential input of port C", request("Rd", {2, 1, 0x00, 0x64}), "Rd",
       {0, 0, 0, 1, 0, 2, 1, 0, 0x64, 0, 0, 0}},
      {"format of port A only", request("Rd", {0, 2, 0xFF, 0xFF}), "Rd",
       {2, 0, 0, 1, 0, 2, 1, 0, 0x64, 0, 0, 0}},
      {"port D at 19200 8-N-1", request("Rh", {3, 0x58}), "Rh", {0x48, 0x48, 0x48, 0x58}},
      {"position output of port B", request("Rq", {1, 5, 2}), "Rq", {1, 0, 2, 5, 6, 1, 0, 0}},
      {"format 11 is refused", request("Rq", {1, 5, 11}), "Rq", {1, 0, 2, 5, 6, 1, 0, 0}},
      {"differential output of port D", request("Rs", {3, 10, 1}), "Rs",
       {2, 0, 1, 0, 1, 0, 1, 10}},
      {"range output of port A", request("Rt", {0, 1, 2}), "Rt", {2, 1, 0, 0, 0, 0, 0, 0}},
      {"ephemeris output of port B", request("Ru", {1, 1}), "Ru", {0, 1, 0, 0}},
      {"almanac output of port C", request("Rv", {2, 1}), "Rv", {0, 0, 1, 0}},
      {"control output 2 high at a time",
       request("Rp", {2, 3, 1, 2, 0x07, 0xCB, 3, 4, 5, 0, 0, 0}), "Rp",
       {2, 3, 1, 2, 0x07, 0xCB, 3, 4, 5, 0, 0, 0}},
      {"control output 2 query", request("Rp", {2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF}),
       "Rp", {2, 3, 1, 2, 0x07, 0xCB, 3, 4, 5, 0, 0, 0}},
      {"control output 1 untouched", request("Rp", {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF}),
       "Rp", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"NMEA query", request("Rr", {0x80}), "Rr", {0x80}},
      {"GGA and RMC", request("Rr", {0xA0}), "Rr", {0xA0}},
      {"antenna height query", request("RF", {0x00}), "RF", {2}},
      {"call sign", request("RH", {'k', '7', 'a', 'b', 'c', ' ', ' ', ' '}), "RH",
       {'k', '7', 'a', 'b', 'c', ' ', ' ', ' '}},
      {"mail is acknowledged", request("RB", text40), "RB", {}},
      {"and read back from the mailbox", request("Pe", {0x00, 0x02}), "Pe",
       [&] {
         // Two leading bytes, then the text stored by the RB step just before; this step fails if
         // the two are swapped or separated by other mail.
         Bytes b{0x00, 0x02};
         b.insert(b.end(), text40.begin(), text40.end());
         return b;
       }()},
      {"user message sent back", request("Pc", [&] {
         Bytes b{0x00, 0x03, 0x01};
         b.insert(b.end(), text40.begin(), text40.end());
         return b;
       }()),
       "Pc",
       [&] {
         Bytes b{0x00, 0x03, 0x01};
         b.insert(b.end(), text40.begin(), text40.end());
         return b;
       }()},
      {"power down acknowledged", request("Rz", {}), "Rz", {}},
  };
  auto unit = make_unit();
  for (const Step& s : steps) {
    const auto frames = talk(*unit, s.frame);
    // A fatal check, because frames[0] is read next. A wrong id or payload only marks its step as
    // failed and lets the others run.
    ASSERT_EQ(frames.size(), 1u) << s.name;
    EXPECT_EQ(frames[0].id, s.id) << s.name;
    EXPECT_EQ(payload_of(frames[0]), s.answer) << s.name;
  }
}

TEST(LinkUnit, ReportsItsPositionEverySecondWithRw) {
  auto unit = make_unit();
  receive_bytes(*unit, request("Rk", {0xFF}), kT0 + 0.2);
  // Drops the answer to the Rk query, so that what is pending after the tick comes from the tick
  // alone.
  consume_output(*unit, pending_output(*unit).size());
  tick(*unit, kT0 + 1.0);
  const auto split = testing::split_frames(pending_output(*unit));
  consume_output(*unit, pending_output(*unit).size());
  ASSERT_EQ(testing::ids_of(split), (Ids{"Rw"}));
  // The receiver's position message at the same instant, then the status word.
  SettingsInForce settings = default_settings();
  // A second, independent computation from default settings and an empty channel table. It matches
  // the unit only because the Rk request above was a query and changed nothing.
  ChannelTable table;
  const Epoch e = compute_epoch(settings, table, 6, kT0 + 1.0);
  std::array<uint8_t, 128> ba{};
  const uint16_t n = build_position(e, 6, ba);
  const Bytes rw = payload_of(split.frames[0]);
  // Seven bytes of the position message are framing: four in front (@@ and the identifier) and
  // three behind (checksum, CR, LF). With six channels n is 68, so Rw carries 61 bytes plus the
  // two of the status word, 63 in all.
  ASSERT_EQ(rw.size(), n - 7u + 2u);
  EXPECT_EQ(Bytes(rw.begin(), rw.end() - 2), Bytes(ba.begin() + 4, ba.begin() + n - 3));
  EXPECT_EQ(rw[rw.size() - 2], e.used) << "satellites in use in the high byte";
  EXPECT_EQ(rw.back(), 0x01) << "differential corrections on";

  // pos6 0 stops it; the link unit's self-test answer is RA.
  EXPECT_EQ(testing::ids_of(testing::split_frames([&] {
              receive_bytes(*unit, request("Rw", {0}), kT0 + 1.2);
              return pending_output(*unit);
            }())),
            (Ids{"Rw"}));
  consume_output(*unit, pending_output(*unit).size());
  tick(*unit, kT0 + 2.0);
  EXPECT_TRUE(pending_output(*unit).empty());
  const auto self_test = talk(*unit, request("Ca", {}), kT0 + 2.1);
  ASSERT_EQ(self_test.size(), 1u);
  EXPECT_EQ(self_test[0].id, "RA");
  EXPECT_EQ(payload_of(self_test[0]), (Bytes{0, 0, 0, 0, 0}));
}

TEST(LinkUnit, PositionReportsInEachCoordinateSystem) {
  const TrackPoint p = track_at(kT0);
  const Vec3 ecef = geodetic_to_ecef(p.position);
  // The local systems have their origin at 47.5 N, 8.5 E, 400 m. Offsets are the angle differences
  // times the radii of curvature there, a flat approximation that holds to the tolerance because
  // the track stays close to the origin.
  const double north_m =
      (p.position.latitude_rad - 47.5 * kDegree) * meridian_radius_m(47.5 * kDegree);
  const double east_m = (p.position.longitude_rad - 8.5 * kDegree) *
                        prime_vertical_radius_m(47.5 * kDegree) * std::cos(47.5 * kDegree);
  struct Case {
    const char* name;
    uint8_t system;
    // Milliarcseconds for geodetic latitude and longitude, otherwise hundredths of a metre or
    // foot. One centimetre is about 3.3 counts in feet, hence the wider tolerance of that case.
    double c1, c2, c3;  // expected counts
    double tolerance;
    uint8_t zone;
  };
  // The geodetic case expects height above mean sea level, while the local ones use the ellipsoid
  // height less 400 m.
  const Case cases[] = {
      {"geodetic", 0, p.position.latitude_rad / kDegree * 3600000.0,
       p.position.longitude_rad / kDegree * 3600000.0, p.height_msl_m * 100, 1.0, 0},
      {"local metres", 1, north_m * 100, east_m * 100, (p.position.height_m - 400.0) * 100, 2.0, 0},
      {"local feet", 2, north_m / 0.3048 * 100, east_m / 0.3048 * 100,
       (p.position.height_m - 400.0) / 0.3048 * 100, 5.0, 0},
      {"ECEF", 5, ecef.x * 100, ecef.y * 100, ecef.z * 100, 1.0, 0},
  };
  for (const Case& c : cases) {
    auto unit = make_unit();
    talk(*unit, request("Rk", {c.system}));
    // Both reports open with the same three coordinates and zone byte, so one set of expectations
    // serves for both.
    for (const char* id : {"Rx", "Ry"}) {
      const auto frames = talk(*unit, request(id, {}));
      ASSERT_EQ(frames.size(), 1u) << c.name;
      ByteReader r(frames[0].payload());
      EXPECT_NEAR(r.s32(), c.c1, c.tolerance) << c.name << " " << id;
      EXPECT_NEAR(r.s32(), c.c2, c.tolerance) << c.name << " " << id;
      EXPECT_NEAR(r.s32(), c.c3, c.tolerance) << c.name << " " << id;
      EXPECT_EQ(r.u8(), c.zone) << c.name;
    }
  }

  // UTM: on the central meridian of zone 32 the easting is the false easting, and
  // half a degree either side of it the eastings mirror each other.
  SettingsInForce s = default_settings();
  // Calls unit_coordinates directly, since the points must lie exactly on and beside the meridian,
  // where the track does not go.
  s.payload[find_request("Rk")][0] = 3;
  const UnitCoordinates on = unit_coordinates(s, {47.5 * kDegree, 9.0 * kDegree, 400.0});
  const UnitCoordinates west = unit_coordinates(s, {47.5 * kDegree, 8.5 * kDegree, 400.0});
  const UnitCoordinates east = unit_coordinates(s, {47.5 * kDegree, 9.5 * kDegree, 400.0});
  EXPECT_EQ(on.zone, 32);
  // The false easting is 500 km, which is 50000000 in centimetres.
  EXPECT_NEAR(on.c2, 50000000, 1);
  EXPECT_NEAR(west.c2 + east.c2, 2 * 50000000.0, 2);
  // Half a degree of longitude at 47.5 N is about 37.67 km; the UTM scale factor 0.9996 makes it
  // 37.66 km.
  EXPECT_NEAR(50000000 - west.c2, 3765700, 2000) << "37.66 km west of the meridian";
  EXPECT_NEAR(on.c1, 526073000, 20000) << "5260.7 km north of the equator";
  EXPECT_EQ(west.c1, east.c1);
}

TEST(LinkUnit, StationReportsAndTheLastEvent) {
  auto unit = make_unit();
  const auto pa = talk(*unit, request("Pa", {0x00, 0x07}));
  const auto rx = talk(*unit, request("Rx", {}));
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(rx.size(), 1u);
  Bytes expected = {0x00, 0x07};
  const Bytes rx_payload = payload_of(rx[0]);
  expected.insert(expected.end(), rx_payload.begin(), rx_payload.end());
  EXPECT_EQ(payload_of(pa[0]), expected) << "the destination, then the short report";
  // Byte 13 follows three 4-byte coordinates and the zone byte.
  EXPECT_EQ(rx_payload[13], 0x20) << "3-D fix";
  EXPECT_EQ(rx_payload[14] & 0x80, 0x80) << "differential";
  EXPECT_GE(rx_payload[14] & 0x0F, 1) << "a DOP class";

  const auto pb = talk(*unit, request("Pb", {0x00, 0x07}));
  const auto ry = talk(*unit, request("Ry", {}));
  ASSERT_EQ(pb.size(), 1u);
  const Bytes ry_payload = payload_of(ry.at(0));
  const Bytes pb_payload = payload_of(pb[0]);
  // Leaves out the two destination bytes, after which the long station report must equal Ry.
  EXPECT_EQ(Bytes(pb_payload.begin() + 2, pb_payload.end()), ry_payload);
  ByteReader r(ry_payload);
  r.skip(13);
  EXPECT_EQ(r.u16(), 100u) << "1 m/s";

  // The event of 10:20:00, where the track was then.
  const auto rn = talk(*unit, request("Rn", {}));
  ASSERT_EQ(rn.size(), 1u);
  ByteReader e(rn[0].payload());
  // Braces evaluate their elements from left to right, so the bytes are read in message order;
  // plain function arguments would not guarantee that.
  EXPECT_EQ((Bytes{e.u8(), e.u8()}), (Bytes{3, 15}));
  EXPECT_EQ(e.u16(), 2024);
  EXPECT_EQ((Bytes{e.u8(), e.u8(), e.u8()}), (Bytes{10, 20, 0}));
  EXPECT_EQ(e.u16(), 0);
  // kT0 is 10:20:30, so the event lies 30 s back, and the track at kT0 would give a different
  // position.
  const TrackPoint then = track_at(kT0 - 30.0);
  EXPECT_NEAR(e.s32(), then.position.latitude_rad / kDegree * 3600000.0, 1.0);
}

}  // namespace
}  // namespace rx::sim
