// The correction forwarder between a caster's stream and the receiver's port: what it
// sends, how often, only while the port is open, what the model then shows, and the
// receiver's position sentence for the caster.
#include "session/correction_forwarder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "session/session.h"
#include "sim/reference_station.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

// A caster's stream as the test hands it over.
class FakeNtripClient final : public NtripClient {
 public:
  std::deque<uint8_t>& stream;
  std::string& sentence;
  FakeNtripClient(std::deque<uint8_t>& s, std::string& g) : stream(s), sentence(g) {}
  int wake_fd() const override { return -1; }
  size_t read(std::span<uint8_t> out) override {
    size_t n = 0;
    while (n < out.size() && !stream.empty()) {
      out[n++] = stream.front();
      stream.pop_front();
    }
    return n;
  }
  void set_position_sentence(std::string_view s) override { sentence.assign(s); }
  NtripStatus status() const override {
    NtripStatus s;
    s.connected = true;
    s.state = "receiving caster:2101/NEAR";
    return s;
  }
  std::vector<NtripSource> sources() const override { return {}; }
};

struct Rig {
  testing::TempDir dir;
  testing::ScriptedSerialPort port;
  testing::FakeClock clock;
  std::deque<uint8_t> stream;
  std::string sentence;
  Session session{full_receiver_edition(), port, clock, nullptr, dir.path()};
  CorrectionForwarder forwarder{NtripSettings{},
                                std::make_unique<FakeNtripClient>(stream, sentence)};
  sim::StationState station;
  Rig() {
    station.format = sim::StationFormat::rtcm3;
    port.open(0);
    session.set_corrections(&forwarder);
  }
  // One second of the station's stream, at the clock's whole second.
  void station_second() {
    std::vector<uint8_t> bytes(sim::kStationEpochBytes);
    const size_t n = sim::station_epoch(station, static_cast<double>(clock.seconds), bytes);
    stream.insert(stream.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // Ce frames sent since the last look.
  int frames_sent() {
    int n = 0;
    for (size_t i = 0; i + 52 <= port.sent.size(); i += 52) {
      EXPECT_EQ(port.sent[i + 2], 'C');
      EXPECT_EQ(port.sent[i + 3], 'e');
      ++n;
    }
    EXPECT_EQ(port.sent.size() % 52, 0u);
    port.sent.clear();
    return n;
  }
};

TEST(CorrectionForwarder, SendsNewCorrectionsAtMostOnceASecondWhileThePortIsOpen) {
  Rig rig;
  rig.station_second();
  EXPECT_EQ(rig.session.step_corrections(6), 1);
  EXPECT_EQ(rig.frames_sent(), 1);
  // What was sent is what the corrections page shows.
  const CorrectionTable& shown = rig.session.model().corrections;
  EXPECT_NE(shown.entries[0].svid, 0);
  EXPECT_NEAR(shown.time_reference, gps_time_of_week(static_cast<double>(rig.clock.seconds)), 0.05);
  // Nothing new: nothing sent.
  EXPECT_EQ(rig.session.step_corrections(6), 0);
  // New corrections within the same second wait for the next one.
  rig.clock.advance_ms(400);
  rig.station_second();
  EXPECT_EQ(rig.session.step_corrections(6), 0);
  rig.clock.advance_ms(600);
  EXPECT_EQ(rig.session.step_corrections(6), 1);
  // An eight-channel receiver takes two frames.
  rig.clock.advance_ms(1000);
  rig.station_second();
  EXPECT_EQ(rig.session.step_corrections(8), 2);
  EXPECT_EQ(rig.frames_sent(), 3);
  // The port closed: nothing goes.
  rig.port.open_failure = "No such device";
  rig.port.open(0);
  rig.clock.advance_ms(1000);
  rig.station_second();
  EXPECT_EQ(rig.session.step_corrections(6), 0);
  EXPECT_EQ(rig.frames_sent(), 0);
  EXPECT_EQ(rig.forwarder.frames_sent(), 4u);
  const std::string line = rig.forwarder.report(static_cast<double>(rig.clock.seconds));
  EXPECT_NE(line.find("RTCM 3 1006x1"), std::string::npos) << line;
  EXPECT_NE(line.find("; sent 3 ("), std::string::npos) << line;
}

TEST(CorrectionForwarder, TheCasterIsToldTheReceiversFix) {
  PositionStatus p;
  p.rcvr_status = kStatus3D;
  p.latitude = (47.5 + 0.5 / 60) * 3.14159265358979323846 / 180;  // 47 30.5000 N
  p.longitude = -(8.25) * 3.14159265358979323846 / 180;           // 008 15.0000 W
  p.height = 448.0;
  p.height_msl = 400.0;
  p.dop = 1.5;
  for (int c = 0; c < 5; ++c) p.channels[c] = {static_cast<uint8_t>(c + 1), 8, 0x18};
  // 2027-01-01 10:15:07.25 UTC.
  const double at = 1798761600.0 + 10 * 3600 + 15 * 60 + 7.25;
  const std::string body = "GPGGA,101507.25,4730.5000,N,00815.0000,W,1,05,1.5,400.0,M,48.0,M,,";
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  EXPECT_EQ(gga_sentence(p, at), "$" + body + tail);
  p.rcvr_status = kStatus3D | kStatusDifferential;
  EXPECT_NE(gga_sentence(p, at).find(",W,2,05,"), std::string::npos);
  p.rcvr_status = kStatusInsufficientSats;
  EXPECT_EQ(gga_sentence(p, at), "");
}

}  // namespace
}  // namespace rx
