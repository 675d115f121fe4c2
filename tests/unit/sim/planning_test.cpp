// Alert planning (Cd, Fd), the factory and satellite offset tests (Ta, Tb) and the loads
// and formats the receiver only takes (Ce, Ci).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "link/message_table.h"
#include "sim/simulator.h"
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

// The defaults ask for 10:20 UTC on 15 March 2024, the minute that kT0 falls in, so a test sets
// only the fields whose effect it checks.
struct AlertRequest {
  int month = 3, day = 15, year = 2024, hour = 10, minute = 20;
  int gmt_hours = 0, gmt_minutes = 0;  // signed hours
  double latitude_deg = 47.5, longitude_deg = 8.5;
  int height_m = 400;
  int mask_deg = 5;
};

// Builds the 20 payload bytes in wire order: six of date and time, three of GMT offset, eight of
// coordinates, two of height and one of mask. The order of the calls is the layout, so moving one
// shifts what follows it.
Bytes alert_payload(const AlertRequest& a) {
  Bytes p;
  // Appends the low n bytes of v, most significant first: the year 2024 is 0x07E8 and goes out as
  // 07 E8. Higher bytes are dropped without notice.
  auto be = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  be(static_cast<uint32_t>(a.month), 1);
  be(static_cast<uint32_t>(a.day), 1);
  be(static_cast<uint32_t>(a.year), 2);
  be(static_cast<uint32_t>(a.hour), 1);
  be(static_cast<uint32_t>(a.minute), 1);
  // The sign travels in a byte of its own and the hours as a magnitude: -4 h becomes FF 04, +5:30
  // becomes 00 05 1E.
  be(a.gmt_hours < 0 ? 0xFF : 0x00, 1);
  be(static_cast<uint32_t>(std::abs(a.gmt_hours)), 1);
  be(static_cast<uint32_t>(a.gmt_minutes), 1);
  be(static_cast<uint32_t>(radians_to_mas(a.latitude_deg * kDegree)), 4);
  be(static_cast<uint32_t>(radians_to_mas(a.longitude_deg * kDegree)), 4);
  be(static_cast<uint32_t>(a.height_m), 2);
  be(static_cast<uint32_t>(a.mask_deg), 1);
  return p;
}

// Two pairs of parallel lists: svids[i] goes with elevations[i], and dops[row] with
// combinations[row]. Unused slots and rows are left out, so the list sizes are the numbers of
// valid entries.
struct Planning {
  int month, day, year, hour, minute;
  int count;
  std::vector<uint8_t> svids;  // of the visible list
  std::vector<double> elevations;
  uint8_t dop_code;
  std::vector<double> dops;  // of the valid combinations
  std::vector<std::vector<uint8_t>> combinations;
};

// Reads the answer strictly in wire order. `places` is the number of SVID bytes in a DOP row and
// must suit the identifier: 6 for Cd gives 164 payload bytes, 8 for Fd gives 182.
Planning decode(const SentFrame& f, int places) {
  ByteReader r(f.payload());
  Planning p{};
  p.month = r.u8();
  p.day = r.u8();
  p.year = r.u16();
  p.hour = r.u8();
  p.minute = r.u8();
  p.count = r.u8();
  // The message has twelve satellite slots whatever the count says. The unused ones must be read
  // too, or the DOP table after them would be read from the wrong offset.
  for (int i = 0; i < 12; ++i) {
    const uint8_t svid = r.u8();
    r.u16();  // Doppler
    const int8_t elevation = r.s8();
    r.u16();  // azimuth
    r.u8();   // health
    if (i < p.count) {
      p.svids.push_back(svid);
      p.elevations.push_back(elevation);
    }
  }
  p.dop_code = r.u8();
  for (int i = 0; i < 9; ++i) {
    const uint16_t dop = r.u16();
    std::vector<uint8_t> svids;
    for (int k = 0; k < places; ++k) svids.push_back(r.u8());
    // A zero DOP marks an unused row, tested only after its SVIDs have been read so that the next
    // row starts in the right place. DOPs come in tenths: 23 means 2.3.
    if (dop != 0) {
      p.dops.push_back(dop / 10.0);
      p.combinations.push_back(svids);
    }
  }
  // Together these two checks pin the exact length: a payload that is too short overruns, and one
  // that is too long leaves bytes over.
  EXPECT_FALSE(r.overrun());
  EXPECT_EQ(r.remaining(), 0u);
  return p;
}

// Local time minus the signed offset gives UTC: 15:50 at +5:30 is 57000 - 19800 = 37200 s into the
// day, which is 10:20.
double utc_of(const AlertRequest& a) {
  return static_cast<double>(days_from_civil(a.year, a.month, a.day)) * 86400.0 + a.hour * 3600.0 +
         a.minute * 60.0 - (a.gmt_hours * 3600.0 + a.gmt_minutes * 60.0);
}

TEST(AlertPlanning, VisibleListAndDopTableOfTheTimeAndPlace) {
  struct Case {
    const char* name;
    int channels;
    const char* id;
    AlertRequest request;
  };
  AlertRequest south;
  south.latitude_deg = -33.5;
  south.longitude_deg = -70.75;
  south.hour = 3;
  south.gmt_hours = -4;
  AlertRequest high_mask;
  high_mask.mask_deg = 30;
  AlertRequest next_day;
  next_day.day = 16;
  next_day.hour = 23;
  next_day.minute = 5;
  const Case cases[] = {
      {"here and now", 6, "Cd", {}},
      {"eight channels", 8, "Fd", {}},
      {"the six-channel form on eight channels", 8, "Cd", {}},
      {"another place and a negative GMT offset", 6, "Cd", south},
      {"a high mask", 6, "Cd", high_mask},
      {"another day", 6, "Cd", next_day},
  };
  for (const Case& c : cases) {
    // A fresh simulator for each case keeps settings and streams of one case out of the next.
    auto sim = make_sim(c.channels);
    const auto frames = talk(*sim, request(c.id, alert_payload(c.request)));
    ASSERT_EQ(frames.size(), 1u) << c.name;
    ASSERT_EQ(frames[0].id, c.id) << c.name;
    // The row width follows the identifier and not the channel count: Cd sent to an eight-channel
    // receiver is still answered with six places.
    const int places = c.id[0] == 'F' ? 8 : 6;
    const Planning p = decode(frames[0], places);
    const AlertRequest& a = c.request;
    EXPECT_EQ((std::vector<int>{p.month, p.day, p.year, p.hour, p.minute}),
              (std::vector<int>{a.month, a.day, a.year, a.hour, a.minute}))
        << c.name << ": the local time asked for";

    // The visible list is the sky of that place at that instant above that mask.
    const Geodetic place{a.latitude_deg * kDegree, a.longitude_deg * kDegree,
                         static_cast<double>(a.height_m)};
    const Sky sky = visible_sky(place, {}, utc_of(a), a.mask_deg);
    ASSERT_EQ(p.count, sky.count) << c.name;
    for (int i = 0; i < sky.count; ++i) {
      EXPECT_EQ(p.svids[i], sky.satellites[i].svid) << c.name;
      // Elevations arrive as whole degrees and the mask is whole too, so the half degree lets
      // nothing lower through: with a mask of 5, 5 passes and 4 fails.
      EXPECT_GE(p.elevations[i], a.mask_deg - 0.5) << c.name;
    }

    // PDOP (the type in force), nine rising best-of-4 rows of visible satellites, each
    // DOP that of its four satellites' geometry.
    EXPECT_EQ(p.dop_code, 1) << c.name;
    const int tracked = std::min(sky.count, c.channels);
    // The number of ways to choose 4 of the tracked satellites: 4 give 1 row, 5 give 5, and 6 give
    // 15, of which the table holds nine. With three or fewer a factor is zero and no row is
    // expected.
    const int sets = tracked * (tracked - 1) * (tracked - 2) * (tracked - 3) / 24;
    ASSERT_EQ(p.dops.size(), static_cast<size_t>(std::min(9, sets))) << c.name;
    EXPECT_TRUE(std::is_sorted(p.dops.begin(), p.dops.end())) << c.name;
    for (size_t row = 0; row < p.combinations.size(); ++row) {
      std::vector<Vec3> los;
      for (uint8_t svid : p.combinations[row]) {
        // A row of four satellites leaves the remaining places zero, two of them in the six-place
        // form.
        if (svid == 0) continue;
        const auto at = std::find(p.svids.begin(), p.svids.end(), svid);
        ASSERT_NE(at, p.svids.end()) << c.name << ": SVID " << int{svid} << " is not visible";
        // The index found in the decoded list also serves for sky.satellites, because the loop
        // above has compared the two lists entry by entry in the same order.
        los.push_back(sky.satellites[at - p.svids.begin()].line_of_sight);
      }
      ASSERT_EQ(los.size(), 4u) << c.name;
      // Rounding to tenths can move a DOP by up to 0.05, as when 2.449 arrives as 2.4; the last
      // 0.001 is room for floating-point error.
      EXPECT_NEAR(dops_from_geometry(los).pdop, p.dops[row], 0.051) << c.name << " row " << row;
    }
  }
}

TEST(AlertPlanning, TheSameInstantInAnotherZoneGivesTheSameSky) {
  auto sim = make_sim();
  AlertRequest utc;
  AlertRequest east = utc;  // 10:20 UTC is 15:50 at GMT +5:30
  east.hour = 15;
  east.minute = 50;
  east.gmt_hours = 5;
  east.gmt_minutes = 30;
  const Planning a = decode(talk(*sim, request("Cd", alert_payload(utc))).at(0), 6);
  const Planning b = decode(talk(*sim, request("Cd", alert_payload(east))).at(0), 6);
  EXPECT_EQ(a.svids, b.svids);
  EXPECT_EQ(a.dops, b.dops);
  // The answer repeats the local hour of the request, not the UTC hour the sky was computed for.
  EXPECT_EQ(b.hour, 15);
  // Without this, two empty lists would pass the comparisons above.
  EXPECT_FALSE(a.svids.empty());
}

TEST(AlertPlanning, FixTypeAndDopTypeInForce) {
  auto sim = make_sim(8);
  // Both settings must be sent before the planning request, which carries neither of them and is
  // answered with those in force.
  talk(*sim, request("Ar", {1}));  // all in view
  talk(*sim, request("Aj", {2}));  // HDOP
  const Planning p = decode(talk(*sim, request("Fd", alert_payload({}))).at(0), 8);
  EXPECT_EQ(p.dop_code, 2);
  ASSERT_FALSE(p.combinations.empty());
  const auto& all = p.combinations[0];
  // Counts the filled places of the first row. If the receiver were still in best-of-4, this would
  // be 4 and differ from the expected number as soon as five satellites are visible.
  const size_t used =
      static_cast<size_t>(std::count_if(all.begin(), all.end(), [](uint8_t s) { return s != 0; }));
  EXPECT_EQ(used, std::min<size_t>(p.svids.size(), 8)) << "the first row holds all in view";
}

TEST(ReceiverTests, FactoryAndSatelliteOffsetTestsAnswerTheValuesInForce) {
  struct Step {
    const char* name;
    Bytes frame;
    Bytes answer;  // 0xEE in the SVID place: the SVID that channel 2 tracks
  };
  // The steps share one simulator and depend on their order: each query after a set expects the
  // values just set. A channel that cannot be reported is answered with zeros, not with silence.
  const Step steps[] = {
      {"factory test query", request("Ta", Bytes(5, 0xFF)), {0x05, 0x5F, 0x80, 0x00, 0x10}},
      {"factory test set",
       request("Ta", {0x01, 0x00, 0x40, 0x00, 0x08}),
       {0x01, 0x00, 0x40, 0x00, 0x08}},
      {"factory test query after it",
       request("Ta", Bytes(5, 0xFF)),
       {0x01, 0x00, 0x40, 0x00, 0x08}},
      {"offset query of channel 2", request("Tb", {2, 0xFF, 0xFF, 0xFF}), {2, 0xEE, 0, 0}},
      {"offset set", request("Tb", {2, 12, 0x01, 0xF4}), {2, 12, 0x01, 0xF4}},
      {"offset query after it", request("Tb", {2, 0xFF, 0xFF, 0xFF}), {2, 12, 0x01, 0xF4}},
      {"no channel 7 on six channels", request("Tb", {7, 12, 0x01, 0xF4}), {0, 0, 0, 0}},
      {"channel 0: nothing to report", request("Tb", {0, 0xFF, 0xFF, 0xFF}), {0, 0, 0, 0}},
  };
  auto sim = make_sim();
  // The SVID of channel 2, from the position message.
  const auto position = talk(*sim, request("Ba", {0}));
  const uint8_t channel2 = position.at(0).payload()[36 + 4];
  // The offset query needs a tracked satellite on channel 2, since its SVID replaces the 0xEE
  // marker below.
  ASSERT_NE(channel2, 0);
  for (const Step& s : steps) {
    const auto frames = talk(*sim, s.frame);
    ASSERT_EQ(frames.size(), 1u) << s.name;
    Bytes expected = s.answer;
    if (expected.size() > 1 && expected[1] == 0xEE) expected[1] = channel2;
    EXPECT_EQ(payload_of(frames[0]), expected) << s.name;
  }
}

TEST(ReceiverTests, CorrectionsLoadComesBackAndTheFormatIsTakenSilently) {
  auto sim = make_sim();
  Bytes corrections(45);
  // The multiples of 7 wrap at 256 (index 37 gives 259, stored as 3) but no two of the 45 bytes
  // are equal, so a shifted or swapped echo would show.
  for (size_t i = 0; i < corrections.size(); ++i) corrections[i] = static_cast<uint8_t>(i * 7);
  const auto frames = talk(*sim, request("Ce", corrections));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].id, "Ce");
  EXPECT_EQ(payload_of(frames[0]), corrections);
  EXPECT_TRUE(talk(*sim, request("Ci", {1})).empty());
  EXPECT_EQ(talk(*sim, request("Ag", {0xFF})).size(), 1u) << "the binary protocol goes on";
}

}  // namespace
}  // namespace rx::sim
