#include "sim/simulator.h"

#include <algorithm>
#include <cmath>

#include "conversions/byte_reader.h"
#include "sim/answers.h"
#include "sim/differential.h"
#include "sim/messages.h"
#include "sim/navigation.h"

namespace rx::sim {
namespace {

// Room for the longest frame the receiver sends (Wi, 377 bytes).
constexpr size_t kFrameScratch = 400;

uint32_t next_random(uint32_t& state) {
  // xorshift32: never reaches 0 from a non-zero state.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// All or nothing: bytes that do not fit leave the queue untouched, so a frame is never cut in
// half. As length never exceeds the capacity, the subtraction cannot wrap.
bool append(OutputQueue& q, std::span<const uint8_t> bytes) {
  if (bytes.size() > q.bytes.size() - q.length) return false;
  std::copy(bytes.begin(), bytes.end(), q.bytes.begin() + static_cast<std::ptrdiff_t>(q.length));
  q.length += bytes.size();
  return true;
}

void emit_noise(Simulator& sim) {
  std::array<uint8_t, kMaxNoiseBurst> burst{};
  const size_t n = next_random(sim.noise_state) % (kMaxNoiseBurst + 1);
  for (size_t i = 0; i < n; ++i) {
    // The remainder is 0..254, and values from 64 on move up by one: 63 stays 63, 64 becomes 65
    // and 254 becomes 255.
    uint8_t b = static_cast<uint8_t>(next_random(sim.noise_state) % 255);
    if (b >= '@') ++b;  // every value but "@", so that noise never starts a frame
    burst[i] = b;
  }
  append(sim.output, std::span<const uint8_t>(burst.data(), n));
}

void emit_frame(Simulator& sim, std::span<uint8_t> frame) {
  if (frame.size() < 7) return;
  if (sim.config.noise) emit_noise(sim);
  ++sim.frames_sent;
  const bool every_nth = sim.config.corrupt_every > 0 &&
                         sim.frames_sent % static_cast<uint32_t>(sim.config.corrupt_every) == 0;
  const bool at_random =
      sim.config.corrupt_random > 0 &&
      next_random(sim.corrupt_state) % static_cast<uint32_t>(sim.config.corrupt_random) == 0;
  if (every_nth || at_random) frame[frame.size() - 3] ^= 0xFF;
  if (!append(sim.output, frame)) {
    ++sim.output.dropped_frames;
    return;
  }
  static const MessageTable table;
  const auto index = static_cast<size_t>(table.lookup(frame[2], frame[3]));
  ++sim.sent_by_message[index];
  if (every_nth || at_random) ++sim.corrupted_by_message[index];
}

Epoch epoch_at(Simulator& sim, double now) {
  Epoch e =
      compute_epoch(sim.settings, sim.channels, sim.config.channels, now + sim.clock_offset_s);
  if (sim.config.ranging_errors) apply_fix_error(fix_error(sim.corrections, e), e);
  return e;
}

// Aa and Ac set the receiver's clock: the local time of day, or the date, it shows.
// Queries and times that do not exist leave it.
void set_clock(Simulator& sim, const RequestRow& row, std::span<const uint8_t> payload,
               double now) {
  ByteReader r(payload);
  const double shown_s = now + sim.clock_offset_s + gmt_offset_seconds(sim.settings);
  double step_s = 0.0;
  bool valid = false;
  if (row.answer == AnswerKind::time) {
    const int hour = r.u8();
    const int minute = r.u8();
    const int second = r.u8();
    valid = time_of_day_step(shown_s, hour, minute, second, step_s);
  } else {
    const int month = r.u8();
    const int day = r.u8();
    const int year = r.u16();
    valid = date_step(shown_s, year, month, day, step_s);
  }
  if (valid && !sim.config.gps_time) sim.clock_offset_s += step_s;
}

uint8_t application(const Simulator& sim) {
  // The result of find_request is used as an index at once, so the request table must keep its AB
  // row.
  return sim.settings.payload[find_request("AB")][0];
}

void send_output(Simulator& sim, const RequestRow& row, const Epoch& epoch) {
  // One buffer serves several frames in turn: emit_frame copies each into the queue before the
  // next is built over it.
  std::array<uint8_t, kFrameScratch> buffer{};
  auto built = [&](uint16_t length) { emit_frame(sim, std::span<uint8_t>(buffer.data(), length)); };
  switch (row.output) {
    case OutputKind::position:
      built(build_position(epoch, row.channels, buffer));
      break;
    case OutputKind::visibility:
      built(build_visibility(epoch, buffer));
      break;
    case OutputKind::dop_table:
      built(build_dop_table(epoch, row.channels, buffer));
      break;
    case OutputKind::range:
      built(build_range(epoch, row.channels, buffer));
      break;
    case OutputKind::corrections:
      built(build_corrections(epoch, 0, buffer));
      if (sim.config.channels == 8) built(build_corrections(epoch, 1, buffer));
      break;
    case OutputKind::extended:
      built(build_extended(epoch, row.channels, buffer));
      break;
    case OutputKind::leap_second:
      built(build_leap_second(buffer));
      break;
    case OutputKind::almanac_status:
      built(build_almanac_status(epoch, buffer));
      break;
    case OutputKind::ephemeris:
      // One frame per busy channel; an idle channel has SVID 0 and is passed over, so with no
      // satellite tracked nothing is sent.
      for (int c = 0; c < epoch.channel_count; ++c) {
        if (epoch.channels[c].svid != 0)
          built(build_ephemeris(epoch, epoch.channels[c].svid, buffer));
      }
      break;
    case OutputKind::display:
      built(build_display_data(epoch, buffer));
      break;
    case OutputKind::beacon_status:
      built(build_beacon_status(epoch, sim.beacon, buffer));
      break;
    case OutputKind::channel_logic1:
      built(build_channel_logic1(epoch, application(sim), buffer));
      break;
    case OutputKind::channel_logic2:
      built(build_channel_logic2(epoch, application(sim), sim.logic2_channels[0],
                                 sim.logic2_channels[1], buffer));
      break;
    case OutputKind::full_navigation:
    case OutputKind::navigation:
      built(
          build_navigation(sim.library, epoch, row.output == OutputKind::full_navigation, buffer));
      break;
    case OutputKind::unit_position:
      built(build_unit_position(sim.settings, epoch, buffer));
      break;
    case OutputKind::unit_short:
      built(build_unit_short(sim.settings, epoch, buffer));
      break;
    case OutputKind::unit_extended:
      built(build_unit_extended(sim.settings, epoch, buffer));
      break;
    case OutputKind::almanac:         // needs the request's byte: see send_one_shot
    case OutputKind::beacon_command:  // the same
    case OutputKind::none:
      break;
  }
}

constexpr uint16_t kBitRates[] = {25, 50, 100, 200};

// Beacon commands: D lists the beacons heard, F tunes, B sets the bit rate (given in
// 0.1 bps); every command is answered with its letter and parameters.
void run_beacon_command(Simulator& sim, std::span<const uint8_t> payload, const Epoch& epoch,
                        std::span<uint8_t> buffer) {
  (void)epoch;
  ByteReader r(payload);
  // The reads follow the payload's layout: a two-byte parameter, a one-byte parameter, then the
  // command letter.
  const uint16_t param1 = r.u16();
  const uint8_t param2 = r.u8();
  const uint8_t letter = r.u8();
  auto built = [&](uint16_t length) { emit_frame(sim, buffer.first(length)); };
  if (letter == 'D') {
    for (int i = 0; i < kBeaconDirectorySize; ++i) {
      const BeaconEntry b = beacon_directory_entry(i);
      built(build_beacon_answer(b.frequency, b.value, 'D', buffer));
    }
    return;
  }
  // A frequency of 0 leaves the tuning as it is, yet the command is still answered below.
  if (letter == 'F' && param1 != 0) sim.beacon.frequency = param1;
  if (letter == 'B') {
    for (uint16_t rate : kBitRates) {
      // A parameter of 500 selects 50 bps. One that matches no rate, such as 300, keeps the old
      // rate, and the answer repeats the 300.
      if (param1 == rate * 10) sim.beacon.bit_rate = static_cast<uint8_t>(rate);
    }
  }
  built(build_beacon_answer(param1, param2, letter, buffer));
}

// Outputs sent once for the request, whatever its byte says.
void send_one_shot(Simulator& sim, const RequestRow& row, std::span<const uint8_t> payload,
                   const Epoch& epoch) {
  std::array<uint8_t, kFrameScratch> buffer{};
  auto built = [&](uint16_t length) { emit_frame(sim, std::span<uint8_t>(buffer.data(), length)); };
  switch (row.output) {
    case OutputKind::almanac: {
      // The acknowledgement, then the page of the satellite asked for (1..30) or the
      // whole almanac.
      const uint8_t svid = payload[0];
      built(build_almanac_ack(svid, buffer));
      const bool one = svid >= 1 && svid <= kSatelliteCount;
      // For SVID 5 the loop runs once; for 0 or 31 it runs from 1 to 30.
      for (int s = one ? svid : 1; s <= (one ? svid : kSatelliteCount); ++s)
        built(build_almanac_page(epoch, s, buffer));
      return;
    }
    case OutputKind::ephemeris: {
      // The ephemeris of the satellite asked for when a channel tracks it, otherwise
      // those of every tracked satellite.
      const uint8_t svid = payload[0];
      bool tracked = false;
      for (int c = 0; c < epoch.channel_count; ++c)
        tracked = tracked || epoch.channels[c].svid == svid;
      // Idle channels carry SVID 0, so a request for 0 may count as tracked; the first test sends
      // it to the full list instead.
      if (svid != 0 && tracked) {
        built(build_ephemeris(epoch, svid, buffer));
      } else {
        send_output(sim, row, epoch);
      }
      return;
    }
    case OutputKind::beacon_command:
      run_beacon_command(sim, payload, epoch, buffer);
      return;
    default:
      send_output(sim, row, epoch);
      return;
  }
}

// A six-channel receiver does not know the eight-channel outputs.
bool understood(const Simulator& sim, const RequestRow& row) {
  return row.output != OutputKind::none && row.channels <= sim.config.channels;
}

void start_position_stream(Simulator& sim, double now) {
  const int row = find_request(sim.config.link_unit       ? "Rw"
                               : sim.config.channels == 8 ? "Ea"
                                                          : "Ba");
  // The first report falls on the next whole second: started at 100.4, it is due at 101.
  sim.streams[row] = {1, static_cast<int64_t>(std::floor(now)) + 1};
}

void log_frame(const Simulator& sim, const char* what, std::span<const uint8_t> frame) {
  if (sim.log == nullptr || frame.size() < 4) return;
  std::fprintf(sim.log, "rxsim: %s %c%c", what, frame[2], frame[3]);
  // A bad frame may be shorter than seven bytes. The size check above keeps end at 1 or more, and
  // the loop then prints nothing.
  const size_t end = frame.size() - 3;  // the payload, without checksum and CR LF
  const size_t shown = std::min<size_t>(end, 4 + 24);
  for (size_t i = 4; i < shown; ++i) std::fprintf(sim.log, " %02x", frame[i]);
  std::fprintf(sim.log, "%s\n", shown < end ? " ..." : "");
}

void handle_request(Simulator& sim, int row, std::span<const uint8_t> frame, double now) {
  ++sim.requests;
  log_frame(sim, "received", frame);
  if (!sim.heard_console) {
    // As a receiver configured to report its position every second.
    sim.heard_console = true;
    start_position_stream(sim, now);
    stamp_library(sim.library, epoch_at(sim, now).local);
  }
  if (row < 0) return;
  const RequestRow& r = kRequestTable[row];
  if (r.link_unit && !sim.config.link_unit) return;
  const auto payload = frame.subspan(4, frame.size() - 7);
  std::array<uint8_t, kFrameScratch> buffer{};
  auto built = [&](uint16_t length) { emit_frame(sim, std::span<uint8_t>(buffer.data(), length)); };
  switch (r.kind) {
    case RequestKind::setting: {
      if (r.channels > sim.config.channels) return;
      if (r.answer == AnswerKind::time || r.answer == AnswerKind::date) {
        set_clock(sim, r, payload, now);
      }
      apply_setting(sim.settings, row, payload, sim.config.channels);
      if (r.answer == AnswerKind::input_echo && r.id[0] == 'C' && r.id[1] == 'e')
        store_corrections(sim.corrections, payload);
      if (r.link_unit) apply_link_request(sim.link, row, payload);
      const Epoch epoch = epoch_at(sim, now);
      uint16_t length = 0;
      if (sim.config.link_unit) {
        length = build_link_answer(sim.link, sim.settings, row, payload, epoch, buffer);
      }
      if (length == 0) length = build_answer(sim.settings, row, payload, epoch, buffer);
      built(length);
      return;
    }
    case RequestKind::library: {
      const Epoch epoch = epoch_at(sim, now);
      if (r.answer == AnswerKind::all_waypoints) {
        for (int slot = 0; slot < kWaypointCapacity; ++slot)
          built(build_waypoint_entry(sim.library, slot, epoch, buffer));
      } else if (r.answer == AnswerKind::all_routes) {
        for (int slot = 0; slot < kRouteCapacity; ++slot)
          built(build_route_entry(sim.library, slot, buffer));
      }
      built(run_library_request(sim.library, row, payload, epoch, buffer));
      return;
    }
    case RequestKind::output: {
      if (!understood(sim, r)) return;
      if (r.output == OutputKind::channel_logic2) {
        sim.logic2_channels = {payload[1], payload[2]};
      }
      if (r.repeat == Repeat::one_shot) {
        send_one_shot(sim, r, payload, epoch_at(sim, now));
        return;
      }
      send_output(sim, r, epoch_at(sim, now));
      const uint8_t rate = payload[0];
      if (rate == 0) {
        sim.streams[row] = {};
      } else if (rate != kRateQuery) {
        sim.streams[row] = {rate, static_cast<int64_t>(std::floor(now)) + rate};
      }
      return;
    }
    case RequestKind::probe:
      return;
  }
}

}  // namespace

void init_simulator(Simulator& sim, const SimulatorConfig& config) {
  sim = Simulator{};
  sim.config = config;
  sim.config.channels = config.channels == 8 ? 8 : 6;
  sim.mode = config.nmea ? LineMode::nmea_text : LineMode::binary;
  sim.noise_state = config.seed != 0 ? config.seed : 1;
  // Another stream of the same seed: the corruption does not move the noise.
  sim.corrupt_state = sim.noise_state ^ 0x9E3779B9u;
  if (sim.corrupt_state == 0) sim.corrupt_state = 1;
  sim.log = config.verbose ? stderr : nullptr;
  if (config.link_unit) sim.config.channels = 6;  // the unit's receiver has six channels
}

void print_sent_frames(const Simulator& sim, std::FILE* out) {
  std::fputs("frames sent by message:\n", out);
  for (size_t i = 0; i < sim.sent_by_message.size(); ++i) {
    if (sim.sent_by_message[i] == 0) continue;
    const char* id = i < kFullMessageTable.size() ? kFullMessageTable[i].id : "??";
    std::fprintf(out, "sent %.2s %u %u\n", id, sim.sent_by_message[i], sim.corrupted_by_message[i]);
  }
  if (sim.output.dropped_frames > 0) {
    std::fprintf(out, "not sent (the line stalled) %u\n", sim.output.dropped_frames);
  }
}

// Follows the current mode, not the configured one: the result changes from 4800 to 9600 once the
// switch sentence has been received.
int line_baud(const Simulator& sim) {
  return sim.mode == LineMode::nmea_text ? kNmeaBaud : kBinaryBaud;
}

void receive_bytes(Simulator& sim, std::span<const uint8_t> bytes, double now) {
  if (sim.config.silent) return;
  for (uint8_t b : bytes) {
    if (sim.mode == LineMode::nmea_text) {
      if (match_switch_sentence(sim.switch_matcher, b)) {
        sim.mode = LineMode::binary;
        // Binary parsing starts from an empty parser; the remaining bytes of the same call already
        // go to it.
        reset(sim.parser);
      }
      continue;
    }
    push_byte(sim.parser, b);
    // Drained after each byte until the parser asks for more, because a byte can yield more than
    // one result.
    for (ParsedFrame f = next_frame(sim.parser); f.status != ParseStatus::need_more;
         f = next_frame(sim.parser)) {
      if (f.status == ParseStatus::frame) {
        handle_request(sim, f.row, f.frame, now);
      } else if (f.status == ParseStatus::bad_frame) {
        log_frame(sim, "bad frame", f.frame);
      }
    }
  }
}

void tick(Simulator& sim, double now) {
  if (sim.config.silent) return;
  const int64_t second = static_cast<int64_t>(std::floor(now));
  if (sim.mode == LineMode::nmea_text) {
    // At most one sentence goes out per second, however often tick is called. Seconds missed
    // between calls are skipped, not made up.
    if (second < sim.next_sentence_s) return;
    sim.next_sentence_s = second + 1;
    std::array<char, 128> text{};
    const size_t n = build_gga(epoch_at(sim, static_cast<double>(second)), text);
    if (!append(sim.output,
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), n))) {
      ++sim.output.dropped_frames;
    }
    return;
  }
  bool any_due = false;
  // Checked first so that a call with nothing due does not compute an epoch.
  for (const Stream& s : sim.streams)
    any_due = any_due || (s.period_s > 0 && second >= s.next_due_s);
  if (!any_due) return;
  // One epoch at the whole second for everything due now.
  const Epoch epoch = epoch_at(sim, static_cast<double>(second));
  for (int row = 0; row < kRequestCount; ++row) {
    Stream& s = sim.streams[row];
    if (s.period_s == 0 || second < s.next_due_s) continue;
    send_output(sim, kRequestTable[row], epoch);
    // Counted from the present second, not from the old due time: a stream of period 5 due at 100
    // but served at 112 sends once and is next due at 117.
    s.next_due_s = second + s.period_s;
  }
}

double next_wakeup(const Simulator& sim, double now) {
  // The next whole second is the upper limit, which also covers the sentence in text mode.
  double wake = std::floor(now) + 1.0;
  if (sim.config.silent) return wake;
  for (const Stream& s : sim.streams) {
    if (s.period_s > 0) wake = std::min(wake, static_cast<double>(s.next_due_s));
  }
  // An overdue stream would give a time in the past; raising it to now makes the caller's wait
  // zero, not negative.
  return std::max(wake, now);
}

// The span points into the queue itself, so fetch it again after consume_output or any call that
// queues output.
std::span<const uint8_t> pending_output(const Simulator& sim) {
  return std::span<const uint8_t>(sim.output.bytes.data(), sim.output.length);
}

void consume_output(Simulator& sim, size_t count) {
  OutputQueue& q = sim.output;
  // Capped so that length cannot wrap below zero. The rest then moves to the front: consuming 30
  // of 100 bytes leaves 70 starting at index 0.
  count = std::min(count, q.length);
  std::copy(q.bytes.begin() + static_cast<std::ptrdiff_t>(count),
            q.bytes.begin() + static_cast<std::ptrdiff_t>(q.length), q.bytes.begin());
  q.length -= count;
}

}  // namespace rx::sim
