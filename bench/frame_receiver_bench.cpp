// Frame receiver throughput: Ba position frames (68 bytes) played back from a capture
// file, and taken from a port whose driver buffer already holds them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "link/frame_receiver.h"
#include "tests/support/fakes.h"

namespace {

constexpr int kFramesPerFile = 1000;

// The length comes to 4 header bytes + 61 payload bytes + 1 checksum + 2 for CR LF = 68; a
// different payload count would no longer fit a Ba frame.
std::vector<uint8_t> ba_frame(uint8_t seed) {
  std::vector<uint8_t> f = {'@', '@', 'B', 'a'};
  for (int i = 0; i < 61; ++i) f.push_back(static_cast<uint8_t>(seed + i * 7));
  uint8_t sum = 0;
  // The XOR starts at index 2, so it covers the identifier and the payload but not the two "@".
  for (size_t i = 2; i < f.size(); ++i) sum ^= f[i];
  f.push_back(sum);
  f.push_back(0x0D);
  f.push_back(0x0A);
  return f;
}

// Seeds wrap at 256, so frame 256 repeats frame 0; the 1000 frames make 68,000 bytes.
std::vector<uint8_t> ba_stream() {
  std::vector<uint8_t> stream;
  for (int i = 0; i < kFramesPerFile; ++i) {
    const std::vector<uint8_t> f = ba_frame(static_cast<uint8_t>(i));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  return stream;
}

void BM_ReceivePlayedBackBaFrames(benchmark::State& state) {
  const std::vector<uint8_t> stream = ba_stream();
  std::FILE* file = std::tmpfile();
  std::fwrite(stream.data(), 1, stream.size(), file);
  rx::testing::FakeClock clock;
  rx::testing::ScriptedSerialPort port;
  rx::LinkState link;
  const rx::MessageTable table;
  rx::ReceiveIo io{port, clock, file, nullptr};
  int64_t frames = 0;
  for (auto _ : state) {
    // With playback off, the file is set up for another full pass while the timer is paused. The
    // rewind is also the repositioning that C requires between writing a stream and reading it.
    if (!link.byte_playback) {
      state.PauseTiming();
      std::rewind(file);
      link.byte_playback = true;
      link.playback_remaining = static_cast<int32_t>(stream.size());
      state.ResumeTiming();
    }
    const rx::ReceiveResult r = rx::receive_frame(link, table, io);
    frames += r.frame_ok ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
  // Counts valid frames, not loop passes, so a call that yields no good frame adds time but no
  // item.
  state.SetItemsProcessed(frames);
  std::fclose(file);
}
BENCHMARK(BM_ReceivePlayedBackBaFrames);

void BM_ReceiveBaFramesFromPort(benchmark::State& state) {
  const std::vector<uint8_t> stream = ba_stream();
  rx::testing::FakeClock clock;
  rx::testing::ScriptedSerialPort port;
  rx::LinkState link;
  const rx::MessageTable table;
  rx::ReceiveIo io{port, clock, nullptr, nullptr};
  int64_t frames = 0;
  for (auto _ : state) {
    // Refilled only once the port is drained, and off the clock, so the cost of feeding 68,000
    // bytes stays out of the result.
    if (port.incoming.empty()) {
      state.PauseTiming();
      port.feed(stream);
      state.ResumeTiming();
    }
    const rx::ReceiveResult r = rx::receive_frame(link, table, io);
    frames += r.frame_ok ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_ReceiveBaFramesFromPort);

}  // namespace
