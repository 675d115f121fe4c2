// The waypoint library (W family) and the navigation data toward the active leg.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "sim/simulator.h"
#include "sim/track.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::kT0;
using testing::make_sim;
using testing::request;
using testing::SentFrame;
using testing::talk;
using Bytes = std::vector<uint8_t>;

// A name block as the console sends it: number 0 (or FFFF) and the name padded with NUL.
Bytes block(const std::string& name, uint16_t number = 0) {
  // Fourteen bytes: the number with its high byte first, then exactly twelve for the name. A
  // longer name is cut at twelve.
  Bytes b{static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
  for (size_t i = 0; i < 12; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  return b;
}
// Stands for no waypoint in a leg request. Sent twice it asks for the leg, and as the first of the
// two it means from here. The NUL after NONE ends the name, so read_block ignores the spaces
// behind it.
const Bytes kPlaceholder = {0xFF, 0xFF, 'N', 'O', 'N', 'E', 0, ' ', ' ', ' ', ' ', ' ', ' ', ' '};

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes be32(int32_t v) {
  // Shifting the unsigned copy gives the two's complement bytes of a negative value, high byte
  // first: -1 becomes FF FF FF FF.
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

// wp NAME LAT LON HGT TYPE DATUM, range and bearing 0.
Bytes define(const std::string& name, double lat_deg, double lon_deg, int32_t height_cm,
             uint8_t type = 0) {
  // The payload is 1 + 14 + 12 + 2 + 4 + 2 = 35 bytes, and query() below must come to the same
  // length because the parser cuts Wa by its length.
  return request("Wa", join({{0},
                             block(name),
                             be32(radians_to_mas(lat_deg * kDegree)),
                             be32(radians_to_mas(lon_deg * kDegree)),
                             be32(height_cm),
                             {type, 47},
                             be32(0),
                             {0, 0}}));
}
Bytes query(const std::string& name) {
  // The name selects the waypoint. The position and height are filled with 99, and the type,
  // datum, range and bearing with FF, which marks a request to read and not to define.
  return request("Wa", join({{0}, block(name), Bytes(12, 0x99), Bytes(8, 0xFF)}));
}

std::string read_block(ByteReader& r) {
  const uint16_t number = r.u16();
  std::string name;
  bool ended = false;
  // All twelve bytes are read even after the NUL, so that the reader stands at the next field.
  // Characters behind the NUL are dropped.
  for (int i = 0; i < 12; ++i) {
    const char c = static_cast<char>(r.u8());
    ended = ended || c == 0;
    if (!ended) name += c;
  }
  // An empty name leaves just the number, so an unused entry reads as "0". The route listing
  // relies on that.
  return std::to_string(number) + (name.empty() ? "" : " " + name);
}

// One line per answer, with the fields that say what the library did.
std::string summary(const SentFrame& f) {
  ByteReader r(f.payload());
  std::string s = f.id;
  // The second letter selects the layout. Identifiers without a branch, such as We or Wj, must
  // have an empty payload to pass the check at the end.
  const char kind = f.id[1];
  if (kind == 'a') {
    r.u8();
    s += " " + read_block(r);
    r.skip(6);  // time stamp
    const int32_t lat = r.s32();
    const int32_t lon = r.s32();
    const int32_t hgt = r.s32();
    const uint8_t type = r.u8();
    r.skip(1 + 4 + 2);  // datum, range, bearing
    const uint8_t status = r.u8();
    // A zero position is left out together with its height and type, which keeps the line for an
    // unknown waypoint short.
    if (lat != 0 || lon != 0) {
      s += " " + std::to_string(lat) + " " + std::to_string(lon) + " " + std::to_string(hgt) +
           (type ? " msl" : " gps");
    }
    s += " status " + std::to_string(status);
  } else if (kind == 'c') {
    s += " " + read_block(r);
    // Each block is read in its own statement, because the operands of + may be evaluated in
    // either order and the two names could change places.
    s += " > " + read_block(r);
  } else if (kind == 'd' || kind == 'k') {
    s += " " + read_block(r);
  } else if (kind == 'f' || kind == 'h') {
    s += " " + read_block(r);
    s += " / " + read_block(r);
  } else if (kind == 'g') {
    s += " " + read_block(r);
    s += r.u8() ? " after " : " before ";
    s += read_block(r);
    s += " / " + read_block(r);
  } else if (kind == 'i') {
    s += " " + read_block(r) + ":";
    r.skip(6);
    // A route answer has 25 places of 14 bytes. All are read, and the empty ones are not printed.
    for (int i = 0; i < 25; ++i) {
      const std::string point = read_block(r);
      if (point != "0") s += " " + point;
    }
  } else if (kind == 'x') {
    // Initialisers in one declaration run from left to right, so these reads follow the order of
    // the payload.
    const int wp_cap = r.u16(), wp_used = r.u16(), rt_cap = r.u16(), rt_used = r.u16();
    const int by_name = r.u8(), next_wp = r.u16(), next_rt = r.u16();
    s += r.u8() == 0 ? "" : " interrupted";
    s += " " + std::to_string(wp_used) + "/" + std::to_string(wp_cap) + " " +
         std::to_string(rt_used) + "/" + std::to_string(rt_cap) + " next " +
         std::to_string(next_wp) + " " + std::to_string(next_rt) + (by_name ? " by name" : "");
  }
  // These two checks hold every branch to the exact payload length: a missing field overruns, and
  // an extra one leaves bytes behind.
  EXPECT_FALSE(r.overrun()) << f.id;
  EXPECT_EQ(r.remaining(), 0u) << f.id;
  return s;
}

std::vector<std::string> summaries(const std::vector<SentFrame>& frames) {
  std::vector<std::string> out;
  for (const SentFrame& f : frames) out.push_back(summary(f));
  return out;
}

TEST(WaypointLibrary, EveryRequestAnswersWithWhatItDid) {
  // The expected position goes through the same conversion as define(), so the text matches to the
  // last digit whatever the rounding.
  const int32_t home_lat = radians_to_mas(47.51 * kDegree);
  const int32_t home_lon = radians_to_mas(8.49 * kDegree);
  const std::string home = " " + std::to_string(home_lat) + " " + std::to_string(home_lon);
  struct Step {
    const char* name;
    Bytes frame;
    std::vector<std::string> answers;
  };
  // The steps share one library. A number of 65535 in an answer means that nothing was found or
  // done, apart from the leg, where it stands for an empty end. Numbers are not used again: home
  // takes 5, and after its deletion the next is still 6, even once everything is deleted. The
  // second bridge shows that a route may hold a waypoint twice and that Wh removes one of them.
  // Deleting home empties the route back but keeps it, and clears both ends of the leg.
  const std::vector<Step> steps = {
      {"the factory library", request("Wx", {}), {"Wx 4/100 1/10 next 5 2 by name"}},
      {"a factory waypoint on the route and the leg", query("tower"), {}},  // checked below
      {"an unknown waypoint", query("nowhere"), {"Wa 65535 nowhere status 0"}},
      {"a new waypoint",
       define("home", 47.51, 8.49, 42050, 1),
       {"Wa 5 home" + home + " 42050 msl status 0"}},
      {"its query", query("home"), {"Wa 5 home" + home + " 42050 msl status 0"}},
      {"defined again: moved, same number",
       define("home", 47.51, 8.49, 100),
       {"Wa 5 home" + home + " 100 gps status 0"}},
      {"the leg in force",
       request("Wc", join({kPlaceholder, kPlaceholder})),
       {"Wc 4 harbour > 1 tower"}},
      {"a leg from here",
       request("Wc", join({kPlaceholder, block("home")})),
       {"Wc 65535 NONE > 5 home"}},
      {"a leg to nowhere leaves it",
       request("Wc", join({block("tower"), block("nowhere")})),
       {"Wc 65535 NONE > 5 home"}},
      {"a leg between waypoints",
       request("Wc", join({block("bridge"), block("home")})),
       {"Wc 2 bridge > 5 home"}},
      {"the route",
       request("Wi", block("tour")),
       {"Wi 1 tour: 1 tower 2 bridge 3 hilltop 4 harbour"}},
      {"added to its end",
       request("Wf", join({block("home"), block("tour")})),
       {"Wf 5 home / 1 tour"}},
      {"inserted after the first",
       request("Wg", join({block("bridge"), {1}, block("tower"), block("tour")})),
       {"Wg 2 bridge after 1 tower / 1 tour"}},
      {"an unknown order inserts nothing",
       request("Wg", join({block("home"), {0xFF}, block("tower"), block("tour")})),
       {"Wg 65535 home after 1 tower / 1 tour"}},
      {"the route now",
       request("Wi", block("tour")),
       {"Wi 1 tour: 1 tower 2 bridge 2 bridge 3 hilltop 4 harbour 5 home"}},
      {"removed once",
       request("Wh", join({block("bridge"), block("tour")})),
       {"Wh 2 bridge / 1 tour"}},
      {"a new route on the first add",
       request("Wf", join({block("home"), block("back")})),
       {"Wf 5 home / 2 back"}},
      {"no route for an unknown waypoint",
       request("Wf", join({block("nowhere"), block("x")})),
       {"Wf 65535 nowhere / 65535 x"}},
      {"every route, then the end",
       request("Wj", {}),
       {"Wi 1 tour: 1 tower 2 bridge 3 hilltop 4 harbour 5 home", "Wi 2 back: 5 home", "Wj"}},
      {"a deleted waypoint leaves the routes and the leg",
       request("Wd", block("home")),
       {"Wd 5 home"}},
      {"the leg is gone",
       request("Wc", join({kPlaceholder, kPlaceholder})),
       {"Wc 65535 NONE > 65535 NONE"}},
      {"the routes without it",
       request("Wj", {}),
       {"Wi 1 tour: 1 tower 2 bridge 3 hilltop 4 harbour", "Wi 2 back:", "Wj"}},
      {"an unknown route", request("Wk", block("nothing")), {"Wk 65535 nothing"}},
      {"a route deleted", request("Wk", block("back")), {"Wk 2 back"}},
      {"the status now", request("Wx", {}), {"Wx 4/100 1/10 next 6 3 by name"}},
      {"all routes deleted", request("Wl", {}), {"Wl"}},
      {"all waypoints deleted", request("We", {}), {"We"}},
      {"an empty listing", request("Wb", {}), {"Wb"}},
      {"the status at last", request("Wx", {}), {"Wx 0/100 0/10 next 6 3 by name"}},
  };
  auto sim = make_sim();
  for (const Step& s : steps) {
    const auto frames = talk(*sim, s.frame);
    // An empty list does not mean silence here. It marks the factory waypoint, whose position is
    // not written in this test, so the start and end of its line are checked instead. Status 3 is
    // expected because tower is on the route and in the leg.
    if (s.answers.empty()) {
      ASSERT_EQ(frames.size(), 1u) << s.name;
      const std::string line = summary(frames[0]);
      // rfind with position 0 can match at the start alone, so this is a prefix test.
      EXPECT_EQ(line.rfind("Wa 1 tower ", 0), 0u) << line;
      EXPECT_TRUE(line.ends_with(" gps status 3")) << line;
      continue;
    }
    EXPECT_EQ(summaries(frames), s.answers) << s.name;
  }
}

TEST(WaypointLibrary, WaypointAnswerCarriesItsStampAndTheRangeAndBearingFromHere) {
  auto sim = make_sim();
  // A waypoint 1 km due north of the track centre.
  const double north_deg = 47.5 + 1000.0 / 6371000.0 / kDegree;
  // Defined a minute before the query, so a stamp taken from the time of the answer would read
  // 10:20 and not 10:19.
  talk(*sim, define("north", north_deg, 8.5, 40000), kT0 - 60);
  const auto frames = talk(*sim, query("north"));
  ASSERT_EQ(frames.size(), 1u);
  ByteReader r(frames[0].payload());
  r.skip(1 + 14);
  EXPECT_EQ(r.u8(), 3);  // the stamp: when it was defined, 10:19 on 3/15/2024
  EXPECT_EQ(r.u8(), 15);
  EXPECT_EQ(r.u16(), 2024);
  EXPECT_EQ(r.u8(), 10);
  EXPECT_EQ(r.u8(), 19);
  // Latitude, longitude and height, four bytes each.
  r.skip(12);
  EXPECT_EQ(r.u8(), 0);   // GPS height
  EXPECT_EQ(r.u8(), 47);  // datum
  const double range_m = r.u32() / 100.0;
  const double bearing_deg = r.u16() / 100.0;
  // From where the track is: the waypoint lies 1 km north of its centre.
  const TrackPoint here = track_at(kT0);
  // Over such short distances a flat map is enough. The offsets of the receiver from the centre
  // are in metres, and an east-west step shrinks with the cosine of the latitude.
  const double north_m = (here.position.latitude_rad - 47.5 * kDegree) * 6371000.0;
  const double east_m =
      (here.position.longitude_rad - 8.5 * kDegree) * 6371000.0 * std::cos(47.5 * kDegree);
  EXPECT_NEAR(range_m, std::hypot(1000.0 - north_m, east_m), 3.0);
  // From the receiver the waypoint is 1000 - north_m to the north and -east_m to the east. With
  // east as the first argument atan2 counts clockwise from north, but from -180 to 180, so a
  // negative result gets 360 added: -10 becomes 350.
  double expected_bearing = std::atan2(-east_m, 1000.0 - north_m) / kDegree;
  if (expected_bearing < 0) expected_bearing += 360.0;
  EXPECT_NEAR(bearing_deg, expected_bearing, 0.3);
}

// The fields of the full navigation message with their hundredths removed. ttg is kept as the
// whole number sent, since -1 has a meaning of its own.
struct Navigation {
  double cmg, dmg, smg, atd, xte, dtk, rng, brg, cog, sog, steer, wcv, pca;
  int32_t ttg;
};

Navigation read_full(const SentFrame& f) {
  ByteReader r(f.payload());
  Navigation n{};
  // The assignments follow the payload and cannot be reordered. Together they take 46 bytes, which
  // the check at the end confirms.
  n.cmg = r.u16() / 100.0;
  n.dmg = r.s32() / 100.0;
  n.smg = r.s32() / 100.0;
  n.atd = r.s32() / 100.0;
  n.xte = r.s32() / 100.0;
  n.dtk = r.u16() / 100.0;
  n.rng = r.u32() / 100.0;
  n.brg = r.u16() / 100.0;
  n.cog = r.u16() / 100.0;
  n.sog = r.s32() / 100.0;
  n.steer = r.s16() / 100.0;
  n.wcv = r.s32() / 100.0;
  n.pca = r.s32() / 100.0;
  n.ttg = r.s32();
  EXPECT_EQ(r.remaining(), 0u);
  return n;
}

double wrapped(double deg) {
  // Brings an angle into -180 up to but not including 180: 350 becomes -10, and -190 becomes 170.
  // Without it a turn across north would come out near 360 instead of near 0.
  return deg - 360.0 * std::floor((deg + 180.0) / 360.0);
}

TEST(NavigationData, FullAndShortFormsTowardTheLeg) {
  auto sim = make_sim();
  // A leg due east along the track centre's parallel, from 2 km west to 2 km east.
  const double lon_step = 2000.0 / (6371000.0 * std::cos(47.5 * kDegree)) / kDegree;
  talk(*sim, define("west", 47.5, 8.5 - lon_step, 40000));
  talk(*sim, define("east", 47.5, 8.5 + lon_step, 40000));
  talk(*sim, request("Wc", join({block("west"), block("east")})));
  // The leg stays as it is while the receiver moves along its track. Both forms are requested at
  // the same time t, because their values are compared with each other below.
  for (double t : {kT0, kT0 + 300.0, kT0 + 700.0}) {
    const auto full = talk(*sim, request("Wy", {0}), t);
    const auto brief = talk(*sim, request("Wz", {0}), t);
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(brief.size(), 1u);
    const Navigation n = read_full(full[0]);
    const TrackPoint here = track_at(t);
    const double north_m = (here.position.latitude_rad - 47.5 * kDegree) * 6371000.0;
    const double east_m =
        (here.position.longitude_rad - 8.5 * kDegree) * 6371000.0 * std::cos(47.5 * kDegree);
    EXPECT_NEAR(n.dtk, 90.0, 0.05);
    // A receiver 10 m north of the leg is left of an eastward course, so the value is -10.
    EXPECT_NEAR(n.xte, -north_m, 2.0) << "right of an eastward track is south";
    EXPECT_NEAR(n.atd, 2000.0 + east_m, 3.0);
    EXPECT_NEAR(n.rng, std::hypot(2000.0 - east_m, north_m), 3.0);
    EXPECT_NEAR(n.dmg, std::hypot(2000.0 + east_m, north_m), 3.0);
    EXPECT_NEAR(n.cog, here.heading_deg, 0.01);
    EXPECT_NEAR(n.sog, 1.0, 0.01);
    // Both angles have already been rounded to hundredths, hence the tolerance of two units.
    EXPECT_NEAR(n.steer, wrapped(n.brg - n.cog), 0.02);
    EXPECT_NEAR(n.smg, std::sin(here.heading_deg * kDegree), 0.02) << "the eastward speed";
    // The track moves at 1 m/s, so the cosine of the angle between course and bearing is itself
    // the speed toward the waypoint.
    EXPECT_NEAR(n.wcv, std::cos((n.cog - n.brg) * kDegree), 0.02);
    // While the receiver gets closer, the time is the range divided by the closing speed, and the
    // nearest point lies ahead and so closer than now. The tolerance grows with the time because
    // the closing speed is rounded to hundredths.
    if (n.wcv > 0.01) {
      EXPECT_NEAR(n.ttg, n.rng / n.wcv, n.rng / n.wcv * 0.02 + 1);
      EXPECT_LT(n.pca, n.rng);
    } else {
      // Moving away or square to the bearing, the receiver has no arrival time, and its nearest
      // point is where it is now.
      EXPECT_EQ(n.ttg, -1);
      EXPECT_NEAR(n.pca, n.rng, 0.01);
    }
    // The short form carries the same values in its own order.
    ByteReader z(brief[0].payload());
    // The tolerance is one hundredth, the step of both forms, and a little more for the
    // floating-point division.
    EXPECT_NEAR(z.s32() / 100.0, n.dmg, 0.011);
    EXPECT_NEAR(z.s32() / 100.0, n.smg, 0.011);
    EXPECT_NEAR(z.s32() / 100.0, n.xte, 0.011);
    EXPECT_NEAR(z.u32() / 100.0, n.rng, 0.011);
    EXPECT_NEAR(z.u16() / 100.0, n.brg, 0.011);
    EXPECT_NEAR(z.u16() / 100.0, n.cog, 0.011);
    EXPECT_NEAR(z.s32() / 100.0, n.sog, 0.011);
    EXPECT_NEAR(z.s16() / 100.0, n.steer, 0.011);
    EXPECT_EQ(z.remaining(), 0u);
  }
}

TEST(NavigationData, WithoutALegOnlyCourseAndSpeedAndTheRateRepeats) {
  auto sim = make_sim();
  // Deleting every waypoint takes the leg with it, since its ends no longer exist.
  talk(*sim, request("We", {}));
  // The 1 in place of the 0 used above asks for repetition. The first answer comes at once, and
  // the tick below must bring another.
  const Navigation n = read_full(talk(*sim, request("Wy", {1})).at(0));
  EXPECT_EQ(n.rng, 0.0);
  EXPECT_EQ(n.ttg, -1);
  EXPECT_NEAR(n.sog, 1.0, 0.01);
  tick(*sim, kT0 + 1.0);
  const auto next = testing::split_frames(pending_output(*sim));
  // The order counts as well: the position message goes out before the repeated navigation
  // message.
  EXPECT_EQ(testing::ids_of(next), (std::vector<std::string>{"Ba", "Wy"}));
}

}  // namespace
}  // namespace rx::sim
