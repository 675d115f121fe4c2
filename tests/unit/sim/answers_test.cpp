// Settings and queries: every one is answered with the value in force.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "link/message_table.h"
#include "sim/simulator.h"
#include "sim/track.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::exchange;
using testing::kT0;
using testing::make_sim;
using testing::request;
using testing::split_frames;
using Bytes = std::vector<uint8_t>;

// The one answer to a request, checked against the message table.
testing::SentFrame answer(Simulator& sim, const Bytes& frame, double now = kT0) {
  // Any length error or stray byte that the splitter reports fails the calling test here, so the
  // tests need to compare just the identifier and the payload.
  const testing::SplitResult r = exchange(sim, frame, now);
  EXPECT_FALSE(r.bad_length);
  EXPECT_EQ(r.stray_bytes, 0u);
  // Indexing frames[0] needs exactly one frame. On silence or several frames a failure is recorded
  // and an empty frame returned, so the calling test goes on to its next step instead of reading
  // past the end.
  if (r.frames.size() != 1) {
    ADD_FAILURE() << "expected one answer, got " << r.frames.size();
    return {};
  }
  EXPECT_TRUE(r.frames[0].checksum_ok) << r.frames[0].id;
  return r.frames[0];
}

// Copies the view into a vector, because std::span has no operator== for EXPECT_EQ to use. The
// copy is complete before the full expression ends, so the payload of a temporary frame may be
// passed.
Bytes bytes_of(std::span<const uint8_t> s) {
  return {s.begin(), s.end()};
}

TEST(Answers, SettingsAnsweredWithTheValueInForce) {
  struct Step {
    const char* name;
    Bytes frame;
    Bytes answer;  // payload of the answer of the same identifier
  };
  // The 17 bytes that follow the datum number in the answer for a built-in datum. With the number
  // in front they make 18, the payload length of both the query and the user datum below.
  const Bytes wgs84 = {0x61, 0x52, 0x99, 0x00, 0x00, 0x01, 0x2A, 0x0F, 0x54,
                       0xEB, 0x8B, 0,    0,    0,    0,    0,    0};
  auto datum = [&](uint8_t number) {
    Bytes b{number};
    b.insert(b.end(), wgs84.begin(), wgs84.end());
    return b;
  };
  const Bytes user_datum = {50,   0x61, 0x52, 0xA0, 0x01, 0xF4, 0x01, 0x2B, 0x00,
                            0x00, 0x00, 0x05, 0xFF, 0xF1, 0x00, 0x14, 0x00, 0x00};
  // The order matters, since one simulator runs through the list and a refused value is answered
  // with what an earlier step left. The mask goes from 5 to 10, and 91 is then answered with 10.
  // Channels differ: a channel that does not exist is answered with 0, 0 and not with an earlier
  // value. Sending the whole user datum also selects it, so the next number query gives 50 instead
  // of 12.
  const Step steps[] = {
      {"mask query at start", request("Ag", {0xFF}), {0x05}},
      {"mask setting", request("Ag", {0x0A}), {0x0A}},
      {"mask query after it", request("Ag", {0xFF}), {0x0A}},
      {"mask 91 is refused", request("Ag", {91}), {0x0A}},
      {"GMT query at start", request("Ab", {0xFF, 0xFF, 0xFF}), {0x00, 0x00, 0x00}},
      {"GMT -5:30", request("Ab", {0xFF, 0x05, 0x1E}), {0xFF, 0x05, 0x1E}},
      {"GMT query after it", request("Ab", {0xFF, 0xFF, 0xFF}), {0xFF, 0x05, 0x1E}},
      {"select highest", request("Ah", {0x02}), {0x02}},
      {"select mode 3 is refused", request("Ah", {0x03}), {0x02}},
      {"SVID 17 on channel 3", request("Ai", {0x03, 0x11}), {0x03, 0x11}},
      {"channel 3 query", request("Ai", {0x03, 0xFF}), {0x03, 0x11}},
      {"channel 2 query", request("Ai", {0x02, 0xFF}), {0x02, 0x00}},
      {"channel 9 does not exist", request("Ai", {0x09, 0x11}), {0x00, 0x00}},
      {"channel 7 on six channels", request("Ai", {0x07, 0x01}), {0x00, 0x00}},
      {"DOP type HDOP", request("Aj", {0x02}), {0x02}},
      {"DOP type 7 is refused", request("Aj", {0x07}), {0x02}},
      {"hysteresis query", request("Ak", {0xFF, 0xFF}), {0x00, 0x0A}},
      {"3-D to 2-D threshold", request("Al", {0x00, 0x78}), {0x00, 0x78}},
      {"2-D to none is a value of its own", request("AC", {0xFF, 0xFF}), {0x00, 0xC8}},
      {"ignore SVID 7",
       request("Am", {0x00, 0x00, 0x00, 0x00, 0x40}),
       {0x00, 0x00, 0x00, 0x00, 0x40}},
      {"ignore query",
       request("Am", {0xFF, 0x00, 0x00, 0x00, 0x00}),
       {0x00, 0x00, 0x00, 0x00, 0x40}},
      {"datum query at start", request("Ao", {0xFF}), {47}},
      {"datum 12", request("Ao", {12}), {12}},
      {"datum 52 is refused", request("Ao", {52}), {12}},
      {"whole datum query", request("Ap", Bytes(18, 0x00)), datum(12)},
      {"user datum 50", request("Ap", user_datum), user_datum},
      {"datum number query after it", request("Ao", {0xFF}), {50}},
      {"fix type query", request("Ar", {0xFF}), {0x00}},
      {"all in view", request("Ar", {0x01}), {0x01}},
      {"hold position query",
       request("As",
               {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}),
       Bytes(13, 0x00)},
      {"hold position",
       request("As", {0x0A, 0x31, 0x3F, 0x80, 0x01, 0xD2, 0xD9, 0x40, 0, 0, 0x9C, 0x40, 1}),
       {0x0A, 0x31, 0x3F, 0x80, 0x01, 0xD2, 0xD9, 0x40, 0, 0, 0x9C, 0x40, 1}},
      {"position hold 5 is refused", request("At", {0x05}), {0x00}},
      {"position hold on", request("At", {0x01}), {0x01}},
      {"altitude hold height query",
       request("Au", {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}),
       {0, 0, 0, 0, 0}},
      {"one PPS offset 0.5 s", request("Ay", {0x1D, 0xCD, 0x65, 0x00}), {0x1D, 0xCD, 0x65, 0x00}},
      {"epoch offset query", request("Ax", {0xFF, 0xFF}), {0x00, 0x00}},
      {"application static", request("AB", {0x04}), {0x04}},
      {"delay thresholds", request("AD", {0x03, 0x14}), {0x03, 0x14}},
      {"differential timeout 300 sends its low byte", request("AJ", {0x2C}), {0x2C}},
      {"coordinate system query", request("Rk", {0xFF}), {0x00}},
      {"UTM", request("Rk", {0x03}), {0x03}},
      {"coordinate system 7 is refused", request("Rk", {0x07}), {0x03}},
  };
  auto sim = make_sim();
  for (const Step& s : steps) {
    const testing::SentFrame f = answer(*sim, s.frame);
    // Bytes 0 and 1 of a frame are "@@" and the identifier follows at 2 and 3. The length is
    // passed explicitly because no NUL ends it there.
    EXPECT_EQ(f.id, std::string(reinterpret_cast<const char*>(&s.frame[2]), 2)) << s.name;
    EXPECT_EQ(bytes_of(f.payload()), s.answer) << s.name;
  }
}

TEST(Answers, EverySettingAnswersAtItsTableLength) {
  // The two passes cover a link unit with six channels and a plain receiver with eight. Each gets
  // a fresh simulator, so settings do not carry over from one to the other.
  for (const bool link_unit : {false, true}) {
    auto sim = std::make_unique<Simulator>();
    SimulatorConfig config;
    config.channels = link_unit ? 6 : 8;
    config.link_unit = link_unit;
    init_simulator(*sim, config);
    for (int row = 0; row < kRequestCount; ++row) {
      const RequestRow& r = kRequestTable[row];
      if (r.kind != RequestKind::setting || r.answer == AnswerKind::none) continue;
      // Rows that this configuration does not know are skipped: link unit rows on a plain
      // receiver, and rows that need more channels than it has.
      if ((r.link_unit && !link_unit) || r.channels > config.channels) continue;
      // The table holds whole frame lengths. Seven bytes are not payload: "@@", two for the
      // identifier, the checksum, CR and LF. The subtraction is unsigned, so a row shorter than 7
      // would wrap to a huge size.
      Bytes query(r.length - 7u, 0xFF);
      // Not every query is filled with FF. Echo rows bring their own pattern in the table, and the
      // user datum is queried with zeros.
      if (r.answer == AnswerKind::echo) query.assign(r.query.begin(), r.query.end());
      if (r.answer == AnswerKind::user_datum) query.assign(query.size(), 0x00);
      // The identifier is two characters without a terminator, so a string is built from them to
      // give request() a valid c_str().
      std::string id{r.id[0], r.id[1]};
      const testing::SentFrame f = answer(*sim, request(id.c_str(), query));
      if (link_unit && id == "Ca") id = "RA";  // the link unit's self-test answer
      EXPECT_EQ(f.id, id);
      const MessageTable table;
      // The lookup uses the identifier after the renaming above, so the link unit's self-test is
      // measured against the length of RA and not of Ca.
      EXPECT_EQ(f.bytes.size(), static_cast<size_t>(MessageTable::total_length(table.lookup(
                                    static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1])))))
          << id;
      if (r.answer == AnswerKind::echo) {
        EXPECT_EQ(r.length, f.bytes.size()) << id << ": an echo answer has the request's length";
      }
    }
  }
}

TEST(Answers, LinkUnitRequestsMeanNothingToAReceiver) {
  auto sim = make_sim();
  for (const char* id : {"Ra", "Rf", "Rw", "Rx", "Pa", "RB"}) {
    // find_request returns -1 for an unknown identifier, so the names in this list must stay in
    // the table for the index to be valid.
    const RequestRow& r = kRequestTable[find_request(id)];
    // The qualified call switches off argument-dependent lookup. With two arguments, one of them a
    // std::vector, std::exchange would otherwise be a candidate too.
    EXPECT_TRUE(rx::sim::exchange(*sim, request(id, Bytes(r.length - 7u, 0xFF))).frames.empty())
        << id;
  }
  // The receiver still answers after the ignored requests, and under Ca itself, where a link unit
  // would send RA.
  EXPECT_EQ(answer(*sim, request("Ca", {})).id, "Ca");
}

TEST(Answers, TimeDateAndPositionComeFromTheReceiver) {
  auto sim = make_sim();
  // The extra 0.7 s must not show: the answer carries whole seconds, cut and not rounded, so it is
  // still 10:20:30.
  auto time = answer(*sim, request("Aa", {0xFF, 0xFF, 0xFF}), kT0 + 0.7);
  EXPECT_EQ(bytes_of(time.payload()), (Bytes{10, 20, 30}));
  auto date = answer(*sim, request("Ac", {0xFF, 0xFF, 0xFF, 0xFF}), kT0);
  EXPECT_EQ(bytes_of(date.payload()), (Bytes{3, 15, 0x07, 0xE8}));

  // With GMT -10:30 the local clock is on the day before.
  answer(*sim, request("Ab", {0xFF, 10, 30}));
  // 10:20:30 less 10 h 30 min is 23:50:30 on the day before, so the date has to go back from the
  // 15th to the 14th as well.
  time = answer(*sim, request("Aa", {0xFF, 0xFF, 0xFF}), kT0);
  EXPECT_EQ(bytes_of(time.payload()), (Bytes{23, 50, 30}));
  date = answer(*sim, request("Ac", {0xFF, 0xFF, 0xFF, 0xFF}), kT0);
  EXPECT_EQ(bytes_of(date.payload()), (Bytes{3, 14, 0x07, 0xE8}));
  answer(*sim, request("Ab", {0x00, 0, 0}));

  const TrackPoint p = track_at(kT0);
  const auto lat_answer = answer(*sim, request("Ad", {0x99, 0x99, 0x99, 0x99}));
  // This request carries an ordinary value, 0x0A313F80 or about 47.5 degrees in mas, and not the
  // 99 pattern of its neighbours. The answer is still expected at the longitude of the track.
  const auto lon_answer = answer(*sim, request("Ae", {0x0A, 0x31, 0x3F, 0x80}));
  const auto hgt_answer = answer(*sim, request("Af", {0x99, 0x99, 0x99, 0x99, 0x99}));
  ByteReader lat(lat_answer.payload());
  EXPECT_NEAR(lat.s32(), p.position.latitude_rad / kDegree * 3600000.0, 1.0);  // mas
  ByteReader lon(lon_answer.payload());
  EXPECT_NEAR(lon.s32(), p.position.longitude_rad / kDegree * 3600000.0, 1.0);  // mas
  ByteReader hgt(hgt_answer.payload());
  // Both heights come from the same reader, four bytes each, so these two lines must keep their
  // order. The overrun check below then proves that the payload held both.
  EXPECT_NEAR(hgt.s32(), p.position.height_m * 100, 1.0);  // GPS height, cm
  EXPECT_NEAR(hgt.s32(), p.height_msl_m * 100, 1.0);       // MSL height, cm
  EXPECT_FALSE(hgt.overrun());
}

// The receiver's clock follows the time and date the console sets: the position
// message shows them and they go on from there.
TEST(Answers, TimeAndDateSetTheReceiversClock) {
  struct Step {
    const char* name;
    Bytes frame;
    double at;     // caller's clock, seconds after kT0
    Bytes answer;  // of the request
    Bytes shown;   // month, day, year, hour, minute, second of the next position message
  };
  // The clock runs on between the steps. Set to 8:05:00 at 0.4 s, it shows 8:05:01 one second
  // later and 8:05:10 at 10.4 s. A refused time or date is answered with the running value, so
  // 24:00:00 at 30.4 s gives 8:05:30. February 29th is accepted for 0x07EC, 2028, a leap year.
  const Step steps[] = {
      {"time set", request("Aa", {8, 5, 0}), 0.4, {8, 5, 0}, {3, 15, 0x07, 0xE8, 8, 5, 1}},
      {"the clock goes on",
       request("Aa", {0xFF, 0xFF, 0xFF}),
       10.4,
       {8, 5, 10},
       {3, 15, 0x07, 0xE8, 8, 5, 11}},
      {"date set, the time kept",
       request("Ac", {12, 31, 0x07, 0xEA}),
       20.4,
       {12, 31, 0x07, 0xEA},
       {12, 31, 0x07, 0xEA, 8, 5, 21}},
      {"a time that does not exist",
       request("Aa", {24, 0, 0}),
       30.4,
       {8, 5, 30},
       {12, 31, 0x07, 0xEA, 8, 5, 31}},
      {"February 30th does not exist",
       request("Ac", {2, 30, 0x07, 0xEA}),
       40.4,
       {12, 31, 0x07, 0xEA},
       {12, 31, 0x07, 0xEA, 8, 5, 41}},
      {"leap day",
       request("Ac", {2, 29, 0x07, 0xEC}),
       50.4,
       {2, 29, 0x07, 0xEC},
       {2, 29, 0x07, 0xEC, 8, 5, 51}},
  };
  auto sim = make_sim();
  for (const Step& s : steps) {
    EXPECT_EQ(bytes_of(answer(*sim, s.frame, kT0 + s.at).payload()), s.answer) << s.name;
    tick(*sim, kT0 + s.at + 1.0);
    const testing::SplitResult r = split_frames(pending_output(*sim));
    // The position message is taken out of the output before the next step, or it would still be
    // pending there beside the new one.
    consume_output(*sim, pending_output(*sim).size());
    ASSERT_EQ(r.frames.size(), 1u) << s.name;
    EXPECT_EQ(r.frames[0].id, "Ba");
    // The first seven bytes are the date and time. The rest of the message depends on the track
    // and is not compared.
    EXPECT_EQ(bytes_of(r.frames[0].payload().first(7)), s.shown) << s.name;
  }
}

TEST(Answers, ChannelSevenExistsOnEightChannels) {
  auto sim = make_sim(8);
  // On six channels the same request is answered with 0, 0; here the channel exists and keeps the
  // SVID, which the query after it reads back.
  EXPECT_EQ(bytes_of(answer(*sim, request("Ai", {0x07, 0x01})).payload()), (Bytes{0x07, 0x01}));
  EXPECT_EQ(bytes_of(answer(*sim, request("Ai", {0x07, 0xFF})).payload()), (Bytes{0x07, 0x01}));
}

}  // namespace
}  // namespace rx::sim
