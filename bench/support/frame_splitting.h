#pragma once
// The floors the playback benchmarks are measured against: loops that only split a
// capture into checked frames (two "@", the identifier's table length, checksum, CR LF)
// and do nothing with them. Both benchmarks print both, so their ratios compare.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "link/frame.h"
#include "link/message_table.h"

namespace rx::bench {

struct Split {
  uint64_t frames = 0;
  uint64_t bad = 0;
};

// The receiver's way: byte by byte into a frame buffer, the checksum summed at the end of
// each frame, the file read in large blocks. Returns the valid frames.
inline uint64_t split_frames_bytewise(const std::filesystem::path& path,
                                      const MessageTable& table) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  std::vector<uint8_t> buffer(1 << 16);
  std::vector<uint8_t> frame(kReceiveBufferSize);
  size_t n = 0;
  size_t expected = 0;
  uint64_t frames = 0;
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      const uint8_t byte = buffer[i];
      if (n < 2) {
        if (byte == '@') {
          frame[n++] = byte;
        } else {
          n = 0;
        }
        continue;
      }
      if (n == 2 && byte == '@') continue;
      frame[n++] = byte;
      if (n == 4) {
        const int16_t index = table.lookup(frame[2], frame[3]);
        expected = index == kNoMessage ? 0 : MessageTable::total_length(index);
      }
      if ((n >= 7 && n == expected) || n >= frame.size()) {
        uint8_t sum = 0;
        for (size_t k = 2; k + 3 < n; ++k) sum ^= frame[k];
        if (n == expected && frame[n - 2] == '\r' && frame[n - 1] == '\n' && sum == frame[n - 3]) {
          ++frames;
        }
        n = 0;
        expected = 0;
      }
    }
  }
  std::fclose(file);
  return frames;
}

// The fastest plain loop: frames found by their table length in a large buffer and
// checked eight bytes at a time; a floor near the speed of memory.
inline Split split_frames_by_length(const std::filesystem::path& path) {
  const MessageTable table;
  Split result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return result;
  std::vector<uint8_t> buffer(1 << 20);
  size_t held = 0;
  for (;;) {
    const size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, file);
    const bool end = got == 0;
    held += got;
    size_t i = 0;
    while (i + 4 <= held) {
      if (buffer[i] != '@' || buffer[i + 1] != '@') {
        ++i;
        continue;
      }
      const int16_t index = table.lookup(buffer[i + 2], buffer[i + 3]);
      if (index == kNoMessage) {
        ++result.bad;
        i += 2;
        continue;
      }
      const size_t length = static_cast<size_t>(MessageTable::total_length(index));
      if (i + length > held) break;  // the rest comes with the next chunk
      const uint8_t sum = frame_checksum(std::span<const uint8_t>(buffer.data() + i, length));
      if (sum == buffer[i + length - 3] && buffer[i + length - 2] == '\r' &&
          buffer[i + length - 1] == '\n') {
        ++result.frames;
      } else {
        ++result.bad;
      }
      i += length;
    }
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(i),
              buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
    held -= i;
    if (end) break;
  }
  std::fclose(file);
  return result;
}

}  // namespace rx::bench
