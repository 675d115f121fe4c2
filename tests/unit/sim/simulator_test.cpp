// The receiver as a whole: answers, output streams at their rates, and the fault modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "sim/nmea.h"
#include "sim/simulator.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::concat;
using testing::drain;
using testing::ids_of;
using testing::kT0;
using testing::make_sim;
using testing::request;
using testing::split_frames;
using Ids = std::vector<std::string>;

// Draining empties the output, so each call reports just the frames queued since the last drain. A
// test that skips a drain finds the older answers in its next list.
Ids drain_ids(Simulator& sim) {
  return ids_of(split_frames(drain(sim)));
}

// Identifiers sent in each of the next `seconds` seconds, one tick a little after each.
std::vector<Ids> run_seconds(Simulator& sim, double from, int seconds) {
  // The clock is rounded down first: from kT0 + 3.5 the ticks fall at kT0 + 4.004, 5.004 and
  // 6.004. Each tick is drained before the next one, which keeps every second's frames in their
  // own entry. Answers still pending at the call would land in the first entry.
  std::vector<Ids> per_second;
  for (int k = 1; k <= seconds; ++k) {
    tick(sim, std::floor(from) + k + 0.004);
    per_second.push_back(drain_ids(sim));
  }
  return per_second;
}

std::string text_of(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(Simulator, QuietUntilTheConsoleSpeaksThenPositionEverySecond) {
  for (int channels : {6, 8}) {
    SimulatorConfig config;
    config.channels = channels;
    auto sim = make_sim(config);
    // A vector of three default lists: three seconds, each with nothing sent.
    EXPECT_EQ(run_seconds(*sim, kT0, 3), std::vector<Ids>(3)) << "nothing periodic at start";

    // The console's start-up: time, date, datum and coordinate system.
    receive_bytes(*sim,
                  concat({request("Aa", {10, 20, 33}), request("Ac", {3, 15, 0x07, 0xE8}),
                          request("Ao", {0xFF}), request("Rk", {0xFF})}),
                  kT0 + 3.5);
    // Taken before the seconds run, so the four answers don't count towards the first second. They
    // come back in the order of the requests.
    EXPECT_EQ(drain_ids(*sim), (Ids{"Aa", "Ac", "Ao", "Rk"}));
    const std::string position = channels == 8 ? "Ea" : "Ba";
    EXPECT_EQ(run_seconds(*sim, kT0 + 3.5, 3), (std::vector<Ids>(3, Ids{position})));
  }
}

TEST(Simulator, RateBytesStartRepeatAndStopStreams) {
  struct Step {
    const char* name;
    std::vector<uint8_t> frame;
    Ids immediately;
    std::vector<Ids> following;  // per second
  };
  // The steps share one simulator and lean on each other: a stream started in one goes on in the
  // next until a rate of 0 stops it. The Bb started every 2 s in the fourth step is still due in
  // the sixth, where it joins Bc and Bg in the second second. Moving or resizing a step shifts
  // what later ones must expect.
  const Step steps[] = {
      // The first request also starts the one-second position stream.
      {"query", request("Ag", {0xFF}), {"Ag"}, {{"Ba"}, {"Ba"}}},
      {"position stopped", request("Ba", {0x00}), {"Ba"}, {{}, {}}},
      {"position once more", request("Ba", {0xFF}), {"Ba"}, {{}, {}}},
      {"visibility every 2 s", request("Bb", {0x02}), {"Bb"}, {{}, {"Bb"}, {}, {"Bb"}}},
      {"visibility query leaves the stream", request("Bb", {0xFF}), {"Bb"}, {{}, {"Bb"}}},
      {"range and DOP every second",
       concat({request("Bg", {0x01}), request("Bc", {0x01})}),
       {"Bg", "Bc"},
       {{"Bc", "Bg"}, {"Bb", "Bc", "Bg"}}},
      {"all stopped",
       concat({request("Bb", {0}), request("Bg", {0}), request("Bc", {0})}),
       {"Bb", "Bg", "Bc"},
       {{}, {}, {}}},
      {"extended, corrections and leap second",
       concat({request("Bk", {0}), request("Bh", {0}), request("Bj", {0})}),
       {"Bk", "Ce", "Bj"},
       {{}}},
      {"eight-channel requests are unknown to six channels",
       concat({request("Ea", {1}), request("Ec", {0xFF})}),
       {},
       {{}}},
      {"almanac status repeats at its rate, ephemerides and almanac go once",
       concat({request("Bd", {1}), request("Bi", {0xFF}), request("Be", {30})}),
       {"Bd", "Bf", "Bf", "Bf", "Bf", "Bf", "Bf", "Be", "Cb"},
       {{"Bd"}, {"Bd"}}},
      {"the channel logic and display data repeat like the other outputs",
       concat({request("Bd", {0}), request("Tc", {2}), request("Bz", {1}), request("Da", {0})}),
       {"Bd", "Tc", "Bz", "Db"},
       {{"Bz"}, {"Bz", "Tc"}}},
  };
  auto sim = make_sim();
  // Requests come at 0.3 s past a second, clear of the ticks just after each whole second.
  double now = kT0 + 0.3;
  for (const Step& s : steps) {
    receive_bytes(*sim, s.frame, now);
    // Immediate answers follow the order of the requests, while periodic ones have an order of
    // their own: Bg is asked for before Bc, yet Bc leads in each following second.
    EXPECT_EQ(drain_ids(*sim), s.immediately) << s.name;
    // The number of entries in `following` sets how many seconds are run, so an empty entry still
    // checks a second of silence.
    EXPECT_EQ(run_seconds(*sim, now, static_cast<int>(s.following.size())), s.following) << s.name;
    // Steps past the last tick, so time never runs backwards. From kT0 + 0.3 with two seconds, the
    // ticks are at 1.004 and 2.004 and the next request arrives at 2.3.
    now = std::floor(now) + static_cast<double>(s.following.size()) + 0.3;
  }
}

TEST(Simulator, EightChannelsAnswerBothFamiliesAndSplitCorrections) {
  SimulatorConfig config;
  config.channels = 8;
  auto sim = make_sim(config);
  receive_bytes(
      *sim,
      concat({request("Ea", {0}), request("Ba", {0}), request("Ek", {0}), request("Bh", {0})}),
      kT0);
  const auto split = split_frames(drain(*sim));
  // The single Bh request is answered by two Ce frames with eight channels; six channels get one
  // in the rate test above.
  EXPECT_EQ(ids_of(split), (Ids{"Ea", "Ba", "Ek", "Ce", "Ce"}));
  for (const auto& f : split.frames) EXPECT_TRUE(f.checksum_ok) << f.id;
}

TEST(Simulator, PeriodicMessagesOfOneSecondShareTheirEpoch) {
  auto sim = make_sim();
  receive_bytes(*sim, concat({request("Ba", {1}), request("Bg", {1})}), kT0 + 0.6);
  // Throws away the immediate answers, which belong to the request's own moment and not to the
  // shared second.
  drain(*sim);
  // The tick is 20 ms late on purpose: the messages must still carry the whole second, not the
  // time of the tick.
  tick(*sim, kT0 + 1.02);
  const auto split = split_frames(drain(*sim));
  ASSERT_EQ(ids_of(split), (Ids{"Ba", "Bg"}));
  ByteReader ba(split.frames[0].payload());
  ba.skip(4);
  EXPECT_EQ(ba.u8(), 10);
  EXPECT_EQ(ba.u8(), 20);
  EXPECT_EQ(ba.u8(), 31);
  EXPECT_EQ(ba.u32(), 0u) << "on the whole second";
  ByteReader bg(split.frames[1].payload());
  // UTC 10:20:31 plus 18 leap seconds gives 10:20:49, five days into the GPS week: 469249 s.
  EXPECT_EQ(bg.u24(), 5u * 86400 + 10 * 3600 + 20 * 60 + 49);
  EXPECT_EQ(bg.u32(), 0u);
  EXPECT_DOUBLE_EQ(next_wakeup(*sim, kT0 + 1.02), kT0 + 2);
}

TEST(Simulator, CorruptsEveryNthFrame) {
  SimulatorConfig config;
  config.corrupt_every = 3;
  auto sim = make_sim(config);
  std::vector<uint8_t> requests;
  for (int i = 0; i < 9; ++i) {
    const auto r = request("Ag", {static_cast<uint8_t>(i)});
    requests.insert(requests.end(), r.begin(), r.end());
  }
  receive_bytes(*sim, requests, kT0);
  const auto split = split_frames(drain(*sim));
  // All nine must still be cut out, since the splitter relies on the "@@" and the identifier.
  // Damage there would lose frames instead of showing up as a bad checksum.
  ASSERT_EQ(split.frames.size(), 9u);
  for (size_t i = 0; i < split.frames.size(); ++i) {
    // The index starts at 0, so the third, sixth and ninth frames are the bad ones: i = 2, 5 and
    // 8.
    EXPECT_EQ(split.frames[i].checksum_ok, (i + 1) % 3 != 0) << i;
  }
}

// At random, one frame in N on average: the same frames for the same seed, others for
// another, and no period for a message sent at a fixed rate to line up with; the tally
// of frames sent and corrupted by message agrees with the line.
TEST(Simulator, CorruptsFramesAtRandomFromTheSeed) {
  const auto corrupted = [](uint32_t seed) {
    SimulatorConfig config;
    config.corrupt_random = 5;
    config.seed = seed;
    // A fresh simulator per call, so that two runs with one seed start from the same state and can
    // be compared.
    auto sim = make_sim(config);
    std::vector<uint8_t> requests;
    for (int i = 0; i < 400; ++i) {
      const auto r = request("Ag", {static_cast<uint8_t>(i % 90)});
      requests.insert(requests.end(), r.begin(), r.end());
    }
    receive_bytes(*sim, requests, kT0);
    const auto split = split_frames(drain(*sim));
    std::vector<bool> bad;
    for (const auto& frame : split.frames) bad.push_back(!frame.checksum_ok);
    // The tally of what went out agrees.
    const auto ag = static_cast<size_t>(MessageTable().lookup('A', 'g'));
    // The sent count includes the corrupted frames.
    EXPECT_EQ(sim->sent_by_message[ag], bad.size());
    EXPECT_EQ(sim->corrupted_by_message[ag],
              static_cast<uint32_t>(std::count(bad.begin(), bad.end(), true)));
    return bad;
  };
  const std::vector<bool> seven = corrupted(7);
  ASSERT_EQ(seven.size(), 400u);
  const auto count = std::count(seven.begin(), seven.end(), true);
  // One in five of 400 is 80 on average with a standard deviation of 8, so the limits are at least
  // five deviations away.
  EXPECT_GT(count, 40);
  EXPECT_LT(count, 130);
  EXPECT_EQ(corrupted(7), seven);
  EXPECT_NE(corrupted(8), seven);
  // Every residue of a period of 2 to 10 frames has corrupted frames and whole ones.
  for (size_t period = 2; period <= 10; ++period) {
    // A fixed "every fifth frame" would fail here: at period 5 one residue would be all bad and
    // the other four all whole. Even at period 10 each residue still has 40 frames to draw from.
    for (size_t residue = 0; residue < period; ++residue) {
      size_t bad = 0, whole = 0;
      for (size_t i = residue; i < seven.size(); i += period) (seven[i] ? bad : whole)++;
      EXPECT_GT(bad, 0u) << period << " " << residue;
      EXPECT_GT(whole, 0u) << period << " " << residue;
    }
  }
}

// The tally the soak reads (at SIGUSR1 and with --summary at the end).
TEST(Simulator, PrintsTheFramesSentAndCorruptedByMessage) {
  SimulatorConfig config;
  config.corrupt_every = 2;
  auto sim = make_sim(config);
  receive_bytes(*sim, concat({request("Ag", {1}), request("Ag", {2}), request("Bb", {0})}), kT0);
  drain(*sim);
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  print_sent_frames(*sim, out);
  // The text and its size are only settled once the stream is flushed or closed, so this comes
  // before the comparison. The buffer outlives the stream and is freed by the caller.
  std::fclose(out);
  // Corruption counts frames across all messages: of Ag, Ag, Bb the second is hit, giving Ag 2
  // sent and 1 corrupted, Bb 1 and 0.
  EXPECT_EQ(std::string(text, size), "frames sent by message:\nsent Ag 2 1\nsent Bb 1 0\n");
  std::free(text);
}

TEST(Simulator, NoiseBetweenFramesNeverHoldsAnAt) {
  SimulatorConfig config;
  config.noise = true;
  config.seed = 12345;
  auto sim = make_sim(config);
  receive_bytes(*sim, concat({request("Bb", {1}), request("Bg", {1}), request("Bk", {1})}), kT0);
  std::vector<uint8_t> all = drain(*sim);
  for (int k = 1; k <= 20; ++k) {
    tick(*sim, kT0 + k);
    const auto more = drain(*sim);
    all.insert(all.end(), more.begin(), more.end());
  }
  const auto split = split_frames(all);
  EXPECT_FALSE(split.bad_length);
  EXPECT_EQ(split.frames.size(), 3u + 20 * 4);  // Bb, Bg, Bk and the position each second
  for (const auto& f : split.frames) EXPECT_TRUE(f.checksum_ok) << f.id;
  EXPECT_GT(split.stray_bytes, 50u);
  size_t frame_bytes = 0;
  for (const auto& f : split.frames) frame_bytes += f.bytes.size();
  EXPECT_EQ(frame_bytes + split.stray_bytes, all.size());
  // A frame has two '@' in its header and may hold more in its payload, so the noise can't be
  // checked by looking for '@' in the whole stream. Equal counts in the stream and inside the
  // frames leave none for the noise.
  const size_t ats_in_frames = [&] {
    size_t n = 0;
    for (const auto& f : split.frames)
      n += static_cast<size_t>(std::count(f.bytes.begin(), f.bytes.end(), '@'));
    return n;
  }();
  EXPECT_EQ(static_cast<size_t>(std::count(all.begin(), all.end(), '@')), ats_in_frames);
}

TEST(Simulator, SilentAnswersNothing) {
  SimulatorConfig config;
  config.silent = true;
  auto sim = make_sim(config);
  receive_bytes(*sim, concat({request("Ag", {0xFF}), request("Ba", {1})}), kT0);
  // Two whole seconds pass in which the requested position stream would have been due.
  tick(*sim, kT0 + 1);
  tick(*sim, kT0 + 2);
  EXPECT_TRUE(pending_output(*sim).empty());
}

TEST(Simulator, TextModeUntilTheSwitchSentence) {
  SimulatorConfig config;
  config.nmea = true;
  auto sim = make_sim(config);
  EXPECT_EQ(line_baud(*sim), kNmeaBaud);
  tick(*sim, kT0 + 0.1);
  tick(*sim, kT0 + 0.6);  // one sentence per second
  const std::string sentence = text_of(drain(*sim));
  ASSERT_FALSE(sentence.empty());
  // The match stops at the whole minutes, 47 degrees 30, because the receiver moves and the
  // decimals change.
  EXPECT_EQ(sentence.rfind("$GPGGA,102030.00,4730.", 0), 0u) << sentence;
  EXPECT_NE(sentence.find(",N,00830."), std::string::npos) << sentence;
  // A second '$' would mean that both ticks, which lie in the same second, had produced a
  // sentence.
  EXPECT_EQ(sentence.find('$', 1), std::string::npos) << sentence;
  const size_t star = sentence.find('*');
  ASSERT_NE(star, std::string::npos);
  char hex[3];
  // The checksum covers what stands between '$' and '*', without either of them.
  std::snprintf(hex, sizeof hex, "%02X",
                nmea_checksum(std::string_view(sentence).substr(1, star - 1)));
  EXPECT_EQ(sentence.substr(star + 1), std::string(hex) + "\r\n");

  // Binary requests and the other probes mean nothing to it.
  receive_bytes(*sim, concat({request("Ag", {0xFF}), request("Ts", {}), {0x00}}), kT0 + 0.7);
  const std::string probe = "BIN\r\n";
  receive_bytes(*sim, std::vector<uint8_t>(probe.begin(), probe.end()), kT0 + 0.8);
  EXPECT_TRUE(pending_output(*sim).empty());
  EXPECT_EQ(line_baud(*sim), kNmeaBaud);

  // The switch sentence, cut in two and after a false start.
  const std::string first = "$PD$PDVXG,";
  const std::string rest = "FOR,0\r\n";
  // After "$PD" the next '$' has to count as a new start, and the partial match has to survive
  // until the following call.
  receive_bytes(*sim, std::vector<uint8_t>(first.begin(), first.end()), kT0 + 0.9);
  EXPECT_EQ(line_baud(*sim), kNmeaBaud);
  receive_bytes(*sim, std::vector<uint8_t>(rest.begin(), rest.end()), kT0 + 0.9);
  EXPECT_EQ(line_baud(*sim), kBinaryBaud);
  receive_bytes(*sim, request("Ag", {0xFF}), kT0 + 1.0);
  EXPECT_EQ(drain_ids(*sim), (Ids{"Ag"}));
  EXPECT_EQ(run_seconds(*sim, kT0 + 1.0, 1), (std::vector<Ids>{{"Ba"}})) << "no more sentences";
}

TEST(Simulator, AStalledLineDropsWholeFrames) {
  auto sim = make_sim();
  receive_bytes(*sim, concat({request("Bg", {1}), request("Bb", {1}), request("Bc", {1})}), kT0);
  // Ticks without draining, unlike run_seconds, so the output fills up as on a line that takes
  // nothing.
  for (int k = 1; k <= 60; ++k) tick(*sim, kT0 + k);
  EXPECT_LE(pending_output(*sim).size(), kOutputCapacity);
  EXPECT_GT(sim->output.dropped_frames, 0u);
  // Looks at the pending bytes without consuming them. A frame cut short by the full buffer would
  // show as a bad length or as stray bytes.
  const auto split = split_frames(pending_output(*sim));
  EXPECT_FALSE(split.bad_length);
  EXPECT_EQ(split.stray_bytes, 0u);
}

TEST(Simulator, ProbeCountsAsTheConsoleSpeaking) {
  auto sim = make_sim();
  receive_bytes(*sim, concat({request("Ts", {}), {0x00}}), kT0);
  EXPECT_TRUE(pending_output(*sim).empty());
  // The probe gets no answer of its own, but it starts the one-second position stream just as a
  // first request does.
  EXPECT_EQ(run_seconds(*sim, kT0, 1), (std::vector<Ids>{{"Ba"}}));
}

}  // namespace
}  // namespace rx::sim
