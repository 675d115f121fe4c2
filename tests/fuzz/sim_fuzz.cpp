// The simulated receiver: its command line, then what the console sends it, read by
// its frame parser and answered by its request handlers while its clock runs. What it
// sends back in the binary protocol is whole frames of the console's message table,
// each with its length, checksum and line end (unless it was asked for noise or
// corrupted frames, or spoke text).
//
// Input: rxsim's arguments (words parted by blanks, up to the first newline; an input
// without a newline gives none), then the console's bytes. A 0xFE byte among them lets
// 1.5 s of the receiver's time pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/message_table.h"
#include "sim/options.h"
#include "sim/simulator.h"

namespace {

constexpr uint8_t kTimePasses = 0xFE;

// Every frame of `out` is whole; false at the first that is not.
bool whole_frames(std::span<const uint8_t> out) {
  size_t i = 0;
  while (i < out.size()) {
    if (out.size() - i < 7 || out[i] != '@' || out[i + 1] != '@') return false;
    static const rx::MessageTable table;
    const int16_t index = table.lookup(out[i + 2], out[i + 3]);
    if (index == rx::kNoMessage) return false;
    const auto length = static_cast<size_t>(rx::MessageTable::total_length(index));
    if (out.size() - i < length) return false;
    uint8_t check = 0;
    for (size_t k = i + 2; k < i + length - 3; ++k) check ^= out[k];
    if (out[i + length - 3] != check || out[i + length - 2] != '\r' ||
        out[i + length - 1] != '\n') {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view line = newline == std::string_view::npos ? "" : input.substr(0, newline);
  const std::string_view bytes =
      newline == std::string_view::npos ? input : input.substr(newline + 1);

  std::vector<std::string_view> words;
  for (size_t start = 0; start < line.size();) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  rx::sim::Options options;
  std::string error;
  if (!rx::sim::parse_options(words, options, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  options.config.verbose = false;

  static rx::sim::Simulator sim;  // large: kept out of the fuzzer's stack
  rx::sim::init_simulator(sim, options.config);
  const bool checked = !options.config.noise && options.config.corrupt_every == 0;
  double now = 1'700'000'000.0;
  bool text = sim.mode == rx::sim::LineMode::nmea_text;
  const auto take_output = [&] {
    const std::span<const uint8_t> out = rx::sim::pending_output(sim);
    text = text || sim.mode == rx::sim::LineMode::nmea_text;
    if (checked && !text && !whole_frames(out)) std::abort();
    rx::sim::consume_output(sim, out.size());
  };
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && static_cast<uint8_t>(bytes[i]) != kTimePasses) continue;
    const auto* piece = reinterpret_cast<const uint8_t*>(bytes.data() + start);
    rx::sim::receive_bytes(sim, std::span<const uint8_t>(piece, i - start), now);
    take_output();
    now += 1.5;
    rx::sim::next_wakeup(sim, now);
    rx::sim::tick(sim, now);
    rx::sim::line_baud(sim);
    take_output();
    start = i + 1;
  }
  return 0;
}
