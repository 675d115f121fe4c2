#pragma once
// The simulated receiver as a whole, without any device: bytes from the console go in,
// answers and data messages come out of an output queue, and time is passed in by the
// caller (UTC seconds on the Unix time scale).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "link/message_table.h"
#include "sim/frame_parser.h"
#include "sim/link_unit.h"
#include "sim/messages.h"
#include "sim/nmea.h"
#include "sim/requests.h"
#include "sim/settings.h"
#include "sim/sky.h"
#include "sim/waypoints.h"

namespace rx::sim {

inline constexpr int kBinaryBaud = 9600;
inline constexpr int kNmeaBaud = 4800;
inline constexpr size_t kOutputCapacity = 16384;
inline constexpr uint8_t kRateQuery = 0xFF;
inline constexpr size_t kMaxNoiseBurst = 8;

struct SimulatorConfig {
  int channels = 6;       // 6 or 8
  bool noise = false;     // random bytes (never "@") before every frame
  int corrupt_every = 0;  // every Nth frame with a wrong checksum; 0 = none
  // On average one frame in N with a wrong checksum, chosen at random (from the seed), so
  // that no message's period can line up with it; 0 = none.
  int corrupt_random = 0;
  bool silent = false;     // answers nothing at all
  bool nmea = false;       // starts in the text output mode at 4800 baud
  uint32_t seed = 1;       // of the noise
  bool verbose = false;    // one line on stderr per frame received
  bool link_unit = false;  // a link unit: six channels, the P and R families, Rw reports
  // The clock keeps the caller's UTC, as a receiver with satellites in view keeps GPS
  // time: the console's time and date are acknowledged but move it no more.
  bool gps_time = false;
  bool ranging_errors = false;  // the sky's errors reach the fixes; corrections remove them
};

// The corrections the receiver was last sent (Ce), by SVID.
struct AppliedCorrection {
  bool valid = false;
  double reference_s = 0;  // GPS seconds of the week
  double prc_m = 0;
  double prrc_mps = 0;
  uint8_t iode = 0;
};
struct ReceivedCorrections {
  double reference_s = -1;
  std::array<AppliedCorrection, 33> by_svid{};
};

enum class LineMode : uint8_t { nmea_text, binary };

struct OutputQueue {
  std::array<uint8_t, kOutputCapacity> bytes{};
  size_t length = 0;
  uint32_t dropped_frames = 0;  // did not fit while the line was stalled
};

// A periodic output: every period_s seconds from next_due_s on (0 = off).
struct Stream {
  uint8_t period_s = 0;
  int64_t next_due_s = 0;
};

struct Simulator {
  SimulatorConfig config;
  SettingsInForce settings = default_settings();
  ChannelTable channels;
  FrameParser parser;
  SentenceMatcher switch_matcher;
  LineMode mode = LineMode::binary;
  std::array<Stream, kRequestCount> streams{};  // by request row
  bool heard_console = false;                   // a valid request has arrived
  int64_t next_sentence_s = 0;                  // text mode
  uint32_t frames_sent = 0;
  uint32_t noise_state = 1;
  uint32_t corrupt_state = 1;  // of the random corruption, apart from the noise's
  uint32_t requests = 0;
  BeaconState beacon;
  std::array<uint8_t, 2> logic2_channels{1, 2};  // the channels Td reports, 1-based
  // The receiver's clock runs this far from the caller's: the time and date the console
  // set (Aa, Ac) move it.
  double clock_offset_s = 0.0;
  WaypointLibrary library = factory_library();
  LinkUnitState link = default_link_unit();
  ReceivedCorrections corrections;
  OutputQueue output;
  // Frames put on the line, by message (kNoMessage: an identifier not in the table), and
  // how many of them were corrupted on purpose.
  std::array<uint32_t, kMessageCount + 1> sent_by_message{};
  std::array<uint32_t, kMessageCount + 1> corrupted_by_message{};
  std::FILE* log = nullptr;  // where received frames are listed, if anywhere
};

void init_simulator(Simulator& sim, const SimulatorConfig& config);

// Bytes received from the console at time now.
void receive_bytes(Simulator& sim, std::span<const uint8_t> bytes, double now);
// Sends what is due at time now: periodic outputs and, in text mode, the sentence.
void tick(Simulator& sim, double now);
// When tick next has something to send (never later than one second from now).
double next_wakeup(const Simulator& sim, double now);

// "frames sent by message:", then one line per message sent: "sent ID FRAMES CORRUPTED",
// then the frames that found no room on a stalled line, if any.
void print_sent_frames(const Simulator& sim, std::FILE* out);

// The line speed the receiver currently speaks at.
int line_baud(const Simulator& sim);

std::span<const uint8_t> pending_output(const Simulator& sim);
void consume_output(Simulator& sim, size_t count);

}  // namespace rx::sim
