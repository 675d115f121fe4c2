#pragma once
// Helpers of the simulator tests: request frames from named fields, the frames of an
// output stream cut by the console's message table, and a simulator to talk to.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/message_table.h"
#include "sim/simulator.h"

namespace rx::sim::testing {

inline std::vector<uint8_t> request(const char* id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> buffer(payload.size() + 8);
  FrameWriter w(buffer);
  w.begin_frame(id[0], id[1]);
  for (uint8_t b : payload) w.put_byte(b);
  buffer.resize(w.end_frame());
  return buffer;
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct SentFrame {
  std::string id;
  std::vector<uint8_t> bytes;  // the whole frame
  bool checksum_ok = false;
  std::span<const uint8_t> payload() const {
    return std::span<const uint8_t>(bytes).subspan(4, bytes.size() - 7);
  }
};

struct SplitResult {
  std::vector<SentFrame> frames;
  size_t stray_bytes = 0;   // bytes outside frames (noise)
  bool bad_length = false;  // an identifier missing from the table or a cut-off frame
};

// Cuts a byte stream the way the console does: "@@", the identifier, the length from
// the message table.
inline SplitResult split_frames(std::span<const uint8_t> bytes) {
  SplitResult r;
  const MessageTable table;
  size_t i = 0;
  while (i < bytes.size()) {
    if (i + 1 < bytes.size() && bytes[i] == '@' && bytes[i + 1] == '@' && i + 3 < bytes.size()) {
      const int16_t index = table.lookup(bytes[i + 2], bytes[i + 3]);
      const int16_t length = MessageTable::total_length(index);
      if (index == kNoMessage || i + static_cast<size_t>(length) > bytes.size()) {
        r.bad_length = true;
        return r;
      }
      SentFrame f;
      f.id = std::string{static_cast<char>(bytes[i + 2]), static_cast<char>(bytes[i + 3])};
      f.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                     bytes.begin() + static_cast<std::ptrdiff_t>(i + length));
      f.checksum_ok = f.bytes[length - 3] == frame_checksum(f.bytes) &&
                      f.bytes[length - 2] == 0x0D && f.bytes[length - 1] == 0x0A;
      r.frames.push_back(std::move(f));
      i += static_cast<size_t>(length);
    } else {
      ++r.stray_bytes;
      ++i;
    }
  }
  return r;
}

inline std::vector<std::string> ids_of(const std::vector<SentFrame>& frames) {
  std::vector<std::string> ids;
  for (const auto& f : frames) ids.push_back(f.id);
  return ids;
}

inline std::vector<std::string> ids_of(const SplitResult& r) {
  return ids_of(r.frames);
}

inline std::vector<uint8_t> payload_of(const SentFrame& f) {
  const auto p = f.payload();
  return {p.begin(), p.end()};
}

// The time the tests' requests arrive at: 2024-03-15 10:20:30 UTC, a Friday of GPS week 2305.
constexpr double kT0 = 1710498030.0;

inline std::unique_ptr<Simulator> make_sim(const SimulatorConfig& config = {}) {
  auto sim = std::make_unique<Simulator>();
  init_simulator(*sim, config);
  return sim;
}

inline std::unique_ptr<Simulator> make_sim(int channels) {
  SimulatorConfig config;
  config.channels = channels;
  return make_sim(config);
}

// What the simulator has sent since it was last drained.
inline std::vector<uint8_t> drain(Simulator& sim) {
  const auto out = pending_output(sim);
  std::vector<uint8_t> bytes(out.begin(), out.end());
  consume_output(sim, out.size());
  return bytes;
}

// Sends one request and cuts what the receiver answered into frames.
inline SplitResult exchange(Simulator& sim, std::span<const uint8_t> frame, double now = kT0) {
  receive_bytes(sim, frame, now);
  return split_frames(drain(sim));
}

// The frames answering one request, which must be whole frames with good checksums and
// nothing between them.
inline std::vector<SentFrame> talk(Simulator& sim, std::span<const uint8_t> frame,
                                   double now = kT0) {
  SplitResult r = exchange(sim, frame, now);
  EXPECT_FALSE(r.bad_length);
  EXPECT_EQ(r.stray_bytes, 0u);
  for (const SentFrame& f : r.frames) EXPECT_TRUE(f.checksum_ok) << f.id;
  return std::move(r.frames);
}

}  // namespace rx::sim::testing
