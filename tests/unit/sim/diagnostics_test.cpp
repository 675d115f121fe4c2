// Answers of the almanac, ephemeris, self-test, state, beacon, channel-logic and display
// requests: the frames the console expects, at its table lengths, with consistent data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "link/message_table.h"
#include "sim/answers.h"
#include "sim/messages.h"
#include "sim/simulator.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::ids_of;
using testing::kT0;
using testing::make_sim;
using testing::payload_of;
using testing::request;
using testing::SentFrame;
using testing::split_frames;
using testing::talk;
using Bytes = std::vector<uint8_t>;
using Ids = std::vector<std::string>;

// The SVIDs that the channels of the position message track.
std::vector<uint8_t> tracked_svids(Simulator& sim, int channels) {
  // The position message has its own identifier on eight channels, so the count given here must be
  // the one the simulator was made with.
  const auto frames = talk(sim, request(channels == 8 ? "Ea" : "Ba", {0}));
  std::vector<uint8_t> svids;
  ByteReader r(frames.at(0).payload());
  r.skip(36);  // time, position, speed, heading, DOP, counts
  for (int c = 0; c < channels; ++c) {
    const uint8_t svid = r.u8();
    r.skip(3);
    // SVID 0 marks an idle channel and is left out. The tests below use the result as if its index
    // were the channel number, which holds while idle channels come after the tracked ones.
    if (svid != 0) svids.push_back(svid);
  }
  return svids;
}

TEST(Diagnostics, EveryRequestIsAnsweredWithTheExpectedMessages) {
  struct Case {
    const char* name;
    int channels;
    Bytes frame;
    Ids answers;
  };
  // An almanac load is 26 bytes: subframe, page and eight words of three bytes.
  const Bytes load(26, 0x5A);
  // Some answers come under another identifier than the request: Da is answered by Db, and Dc by
  // Dd. An almanac request is acknowledged under Be before its pages follow as Cb. An empty list
  // means that the simulator stays silent.
  const std::vector<Case> cases = {
      {"self-test, six channels", 6, request("Ca", {}), {"Ca"}},
      {"eight-channel self-test unknown to six channels", 6, request("Fa", {}), {}},
      {"self-test, eight channels", 8, request("Fa", {}), {"Fa"}},
      {"the six-channel self-test on eight channels", 8, request("Ca", {}), {"Ca"}},
      {"defaults", 6, request("Cf", {}), {"Cf"}},
      {"mode query", 6, request("Cg", {0xFF}), {"Cg"}},
      {"identification", 6, request("Cj", {}), {"Cj"}},
      {"almanac page loaded", 6, request("Cb", load), {"Cb"}},
      {"ephemeris loaded", 6, request("Cc", Bytes(73, 0x11)), {"Cc"}},
      {"almanac status", 6, request("Bd", {0xFF}), {"Bd"}},
      {"the almanac of one satellite", 6, request("Be", {7}), {"Be", "Cb"}},
      {"beacon status", 6, request("Da", {0}), {"Db"}},
      {"beacon tuning", 6, request("Dc", {0x0B, 0xDB, 0, 'F'}), {"Dd"}},
      {"beacon directory", 6, request("Dc", {0, 0, 0, 'D'}), {"Dd", "Dd", "Dd", "Dd", "Dd"}},
      {"channel logic 1", 6, request("Tc", {0}), {"Tc"}},
      {"channel logic 2", 8, request("Td", {0, 7, 8}), {"Td"}},
      {"display data", 6, request("Bz", {0}), {"Bz"}},
  };
  // Each case gets its own simulator, so a load or a tuning cannot affect a later case.
  for (const Case& c : cases) {
    auto sim = make_sim(c.channels);
    EXPECT_EQ(ids_of(talk(*sim, c.frame)), c.answers) << c.name;
  }
}

TEST(Diagnostics, SelfTestPassesAndLoadsComeBackAsSent) {
  auto sim = make_sim(8);
  EXPECT_EQ(payload_of(talk(*sim, request("Ca", {})).at(0)), (Bytes{0x00, 0x00}));
  EXPECT_EQ(payload_of(talk(*sim, request("Fa", {})).at(0)), (Bytes{0x00, 0x00}));
  Bytes page = {5, 3};
  // The largest value is 23 * 11 = 253, so nothing wraps and the 24 bytes all differ. A swapped or
  // shifted byte would show in the comparison.
  for (int i = 0; i < 24; ++i) page.push_back(static_cast<uint8_t>(i * 11));
  EXPECT_EQ(payload_of(talk(*sim, request("Cb", page)).at(0)), page);
}

TEST(Diagnostics, ModeIsKeptAndDefaultsRestoreEverySetting) {
  auto sim = make_sim();
  struct Step {
    const char* id;
    Bytes payload;
    Bytes answer;
  };
  // The steps build on each other. Mode and mask are first moved away from their start values, so
  // that the queries after Cf can tell a restored setting from an untouched one: the mask returns
  // from 12 to 5 and the mode from 0 to 1.
  const std::vector<Step> steps = {
      {"Cg", {0xFF}, {0x01}},  // position fix from the factory
      {"Cg", {0x00}, {0x00}},  // idle
      {"Cg", {0x02}, {0x00}},  // not a mode: kept
      {"Ag", {12}, {12}},      // mask angle
      {"Cf", {}, {}},         {"Ag", {0xFF}, {5}}, {"Cg", {0xFF}, {0x01}},
  };
  for (const Step& s : steps) {
    const auto frames = talk(*sim, request(s.id, s.payload));
    ASSERT_EQ(frames.size(), 1u) << s.id;
    EXPECT_EQ(payload_of(frames[0]), s.answer) << s.id;
  }
}

TEST(Diagnostics, IdentificationNamesTheModelInRowsThatFitTheRegion) {
  for (int channels : {6, 8}) {
    auto sim = make_sim(channels);
    const auto frames = talk(*sim, request("Cj", {}));
    ASSERT_EQ(frames.size(), 1u);
    const Bytes p = payload_of(frames[0]);
    const std::string text(p.begin(), p.end());
    EXPECT_EQ(text.size(), static_cast<size_t>(kIdentificationLength));
    // The text has fixed offsets: the model in the first 30 characters, the version heading at 80
    // and the last row at 280. A text shorter than an offset makes substr throw std::out_of_range.
    EXPECT_EQ(text.substr(0, 30),
              channels == 8 ? "LXR8 GPS RECEIVER, 8 CHANNELS " : "LXR6 GPS RECEIVER, 6 CHANNELS ");
    EXPECT_EQ(text.substr(80, 16), "SOFTWARE VERSION");
    EXPECT_EQ(text.substr(280), "READY\r\n");
    // Printable rows of at most 38 characters, each ended by CR LF.
    size_t row_start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        EXPECT_LE(i - row_start, 38u);
        // This has to stop the test when it fails, because the next line reads the character after
        // the CR.
        ASSERT_LT(i + 1, text.size());
        EXPECT_EQ(text[i + 1], '\n');
        row_start = i + 2;
        // Together with the loop's own increment this steps over the LF, which would fail the
        // printable check below. An LF without a CR before it does fail there.
        ++i;
        continue;
      }
      EXPECT_TRUE(text[i] >= 0x20 && text[i] < 0x7F) << i;
    }
    // Proves that the last row is ended too. READY starts at 280 and its CR is at 285, so
    // row_start becomes 287, the size of the text.
    EXPECT_EQ(row_start, text.size());
  }
}

TEST(Diagnostics, AlmanacStatusAndPagesDescribeTheSameAlmanac) {
  auto sim = make_sim();
  const auto status = talk(*sim, request("Bd", {0xFF}));
  ASSERT_EQ(status.size(), 1u);
  ByteReader r(status[0].payload());
  const uint8_t valid = r.u8();
  const uint8_t wna = r.u8();
  const uint8_t toa = r.u8();
  const uint8_t count = r.u8();
  const uint32_t mask = r.u32();
  EXPECT_EQ(valid, 1);
  // The week is sent as one byte: 2305 % 256 is 1.
  EXPECT_EQ(wna, 2305 % 256);
  // The time is sent in units of 4096 s. 5 * 86400 = 432000 s gives 105 whole units, which stand
  // for 430080 s.
  EXPECT_EQ(toa * 4096, 5 * 86400 / 4096 * 4096);  // Friday 00:00, within the day's first 4096 s
  EXPECT_EQ(count, 30);
  EXPECT_EQ(mask, 0x3FFFFFFFu);  // SVIDs 1..30
  const Bytes p = payload_of(status[0]);
  // The payload is two blocks of eight bytes with the same layout: four single bytes and the
  // 32-bit mask.
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), Bytes(p.begin() + 8, p.end()));  // EEPROM = RAM

  const auto pages = talk(*sim, request("Be", {0}));
  ASSERT_EQ(pages.size(), 31u) << "the acknowledgement and the whole almanac";
  EXPECT_EQ(pages[0].id, "Be");
  EXPECT_EQ(payload_of(pages[0]), (Bytes{0x00}));
  struct Expect {
    int svid;
    uint8_t subframe;
    uint8_t page;
  };
  // The chosen SVIDs sit where the numbering changes. Up to 24 the page in subframe 5 equals the
  // SVID. In subframe 4, SVID 25 has page 2 (SVID - 23) but 29 has page 7 (SVID - 22), so a page
  // is left out between them.
  for (const Expect& e :
       {Expect{1, 5, 1}, Expect{24, 5, 24}, Expect{25, 4, 2}, Expect{29, 4, 7}, Expect{30, 4, 8}}) {
    // The acknowledgement takes index 0, so the page of an SVID is found at the index equal to it.
    const SentFrame& f = pages.at(static_cast<size_t>(e.svid));
    ASSERT_EQ(f.id, "Cb");
    ByteReader w(f.payload());
    EXPECT_EQ(w.u8(), e.subframe) << e.svid;
    EXPECT_EQ(w.u8(), e.page) << e.svid;
    const uint32_t word3 = w.u24();
    // The top byte of the word holds the data id in two bits and the SVID in six. For SVID 25 it
    // is 01 011001, or 0x59.
    EXPECT_EQ(word3 >> 22, 1u) << e.svid;  // data id
    EXPECT_EQ((word3 >> 16) & 0x3F, static_cast<uint32_t>(e.svid));
    EXPECT_EQ(w.u24() >> 16, toa) << e.svid;
    w.skip(3);
    // The value is scaled by 2^11, so one step is about 0.0005 and the tolerance allows two.
    EXPECT_NEAR(w.u24() / 2048.0, std::sqrt(kOrbitRadiusM), 0.001);  // sqrt A
  }
}

TEST(Diagnostics, EphemeridesOfTheTrackedSatellitesMatchTheCorrections) {
  auto sim = make_sim();
  const std::vector<uint8_t> svids = tracked_svids(*sim, 6);
  ASSERT_FALSE(svids.empty());
  const auto corrections = talk(*sim, request("Bh", {0}));
  ASSERT_EQ(corrections.size(), 1u);
  // One message is expected for each tracked satellite, in channel order. A tracked SVID in the
  // request byte narrows the answer to that satellite, as the end of this test checks.
  const auto eph = talk(*sim, request("Bi", {1}));
  ASSERT_EQ(eph.size(), svids.size());
  // One correction message lists all the satellites, so this reader lives across the loop, while
  // each ephemeris gets a new one. Every pass must take exactly seven bytes from it.
  ByteReader cor(corrections[0].payload());
  cor.skip(3);
  for (size_t i = 0; i < svids.size(); ++i) {
    EXPECT_EQ(eph[i].id, "Bf");
    ByteReader r(eph[i].payload());
    EXPECT_EQ(r.u8(), svids[i]);
    // The week has ten bits at the top of the 24-bit word, so 2305 arrives as 257.
    EXPECT_EQ(r.u24() >> 14, 2305u % 1024);  // subframe 1 word 3: week
    // Words 4 to 10 of subframe 1 are passed over. Words 1 and 2 of a subframe are not sent, so 1
    // + 3 * 8 * 3 = 73 bytes make up the payload.
    r.skip(3 * 7);
    const uint32_t iode = r.u24() >> 16;  // subframe 2 word 3
    // Seven words remain in subframe 2 and seven more come before word 10 of subframe 3.
    r.skip(3 * 14);
    EXPECT_EQ(r.u24() >> 16, iode);  // subframe 3 word 10 repeats it
    const uint8_t cor_svid = cor.u8();
    cor.skip(5);
    const uint8_t cor_iode = cor.u8();
    EXPECT_EQ(cor_svid, svids[i]);
    EXPECT_EQ(cor_iode, iode) << "SVID " << int{svids[i]};
  }
  EXPECT_EQ(talk(*sim, request("Bi", {0})).size(), svids.size()) << "any byte asks for all";
  const auto one = talk(*sim, request("Bi", {svids[1]}));
  ASSERT_EQ(one.size(), 1u) << "a tracked satellite's own";
  EXPECT_EQ(one[0].payload()[0], svids[1]);
}

TEST(Diagnostics, BeaconCommandsTuneAndListTheBeacons) {
  auto sim = make_sim();
  auto status_frequency_and_rate = [&] {
    const auto frames = talk(*sim, request("Da", {0}));
    ByteReader r(frames.at(0).payload());
    r.skip(6);
    // The frequency is read in a statement of its own, because the order in which constructor
    // arguments in parentheses are evaluated is not fixed, and the rate comes after it in the
    // payload.
    const uint16_t f = r.u16();
    return std::pair<int, int>(f, r.u8());
  };
  // Frequencies are in tenths of a kHz, so this is 303.5 kHz. The rate is reported in whole bits
  // per second, although the command that sets it uses tenths: 500 there becomes 50 here.
  EXPECT_EQ(status_frequency_and_rate(), (std::pair<int, int>(3035, 100)));
  EXPECT_EQ(payload_of(talk(*sim, request("Dc", {0x0B, 0x2E, 0, 'F'})).at(0)),
            (Bytes{0x0B, 0x2E, 0x00, 'F'}));  // 286.2 kHz
  EXPECT_EQ(payload_of(talk(*sim, request("Dc", {0x01, 0xF4, 0, 'B'})).at(0)),
            (Bytes{0x01, 0xF4, 0x00, 'B'}));  // 50.0 bps
  EXPECT_EQ(status_frequency_and_rate(), (std::pair<int, int>(2862, 50)));
  const auto directory = talk(*sim, request("Dc", {0, 0, 0, 'D'}));
  ASSERT_EQ(directory.size(), static_cast<size_t>(kBeaconDirectorySize));
  EXPECT_EQ(payload_of(directory[0]), (Bytes{0x0B, 0x30, 38, 'D'}));  // 286.4 kHz
  EXPECT_EQ(payload_of(talk(*sim, request("Dc", {0, 0, 0, '?'})).at(0)), (Bytes{0, 0, 0, '?'}));
}

TEST(Diagnostics, ChannelLogicReportsTheTrackedChannels) {
  auto sim = make_sim(8);
  const std::vector<uint8_t> svids = tracked_svids(*sim, 8);
  // The first case below reports channels 1 and 2 counted from 0, and their ranges are plausible
  // only if both track a satellite.
  ASSERT_GE(svids.size(), 3u);
  const auto logic1 = talk(*sim, request("Tc", {0}));
  ByteReader tc(logic1.at(0).payload());
  EXPECT_EQ(tc.u8(), 2);  // land, the application in force
  tc.skip(11);
  // This message has room for six channels even on an eight-channel receiver, at seven bytes each.
  for (int c = 0; c < 6; ++c) {
    const bool active = static_cast<size_t>(c) < svids.size();
    EXPECT_EQ(tc.u8(), active ? svids[static_cast<size_t>(c)] : 0) << c;
    EXPECT_EQ(tc.u8(), active ? 3 : 0) << c;  // track
    tc.skip(5);
  }
  struct Case {
    Bytes request;
    uint8_t first, second;  // 0-based channels reported
  };
  // The request counts channels from 1 and the answer from 0, so 2 and 3 come back as 1 and 2.
  // Numbers outside the receiver's channels, here 0 and 9, both fall back to the first channel.
  for (const Case& c : {Case{{0, 2, 3}, 1, 2}, Case{{0, 0, 9}, 0, 0}}) {
    const auto logic2 = talk(*sim, request("Td", c.request));
    ByteReader td(logic2.at(0).payload());
    td.skip(12);
    for (uint8_t want : {c.first, c.second}) {
      EXPECT_EQ(td.u8(), want);
      EXPECT_EQ(td.u8(), want < svids.size() ? svids[want] : 0);
      td.skip(8);
      const int32_t code_range_m = td.s32();
      EXPECT_GT(code_range_m, 19000000);  // a GPS pseudorange
      EXPECT_LT(code_range_m, 27000000);
      td.skip(4);
    }
  }
}

TEST(Diagnostics, DisplayDataCarriesEveryChannel) {
  auto sim = make_sim();
  const std::vector<uint8_t> svids = tracked_svids(*sim, 6);
  const auto display = talk(*sim, request("Bz", {0}));
  ByteReader r(display.at(0).payload());
  r.skip(4);
  EXPECT_EQ(r.u8(), 6);
  EXPECT_EQ(r.u8(), svids.size());
  // The message has eight blocks of 32 bytes whatever the receiver. On six channels at least the
  // last two carry SVID 0.
  for (int c = 0; c < 8; ++c) {
    const bool active = static_cast<size_t>(c) < svids.size();
    EXPECT_EQ(r.u8(), active ? svids[static_cast<size_t>(c)] : 0) << c;
    r.skip(31);
  }
}

}  // namespace
}  // namespace rx::sim
