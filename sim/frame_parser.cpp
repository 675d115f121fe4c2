/*
 * Collects console bytes in a fixed buffer and cuts frames off its front. Bytes go in through
 * push_byte, and next_frame then discards what cannot start a frame, checks the candidate at the
 * front and hands out a span into the buffer. Because that span must outlive the call, the bytes
 * are only marked in `consumed` and are removed at the start of the next call of either function.
 */
#include "sim/frame_parser.h"

#include <algorithm>

#include "link/frame.h"
#include "sim/requests.h"

namespace rx::sim {
namespace {

constexpr size_t kMinFrame = 7;

void drop_front(FrameParser& p, size_t n) {
  n = std::min(n, p.length);
  std::copy(p.buffer.begin() + static_cast<std::ptrdiff_t>(n),
            p.buffer.begin() + static_cast<std::ptrdiff_t>(p.length), p.buffer.begin());
  p.length -= n;
}

bool is_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool frame_ok(std::span<const uint8_t> f) {
  const size_t n = f.size();
  return n >= kMinFrame && f[n - 2] == 0x0D && f[n - 1] == 0x0A && f[n - 3] == frame_checksum(f);
}

}  // namespace

void reset(FrameParser& parser) {
  parser.length = 0;
  parser.consumed = 0;
}

void push_byte(FrameParser& parser, uint8_t byte) {
  if (parser.consumed > 0) {
    drop_front(parser, parser.consumed);
    parser.consumed = 0;
  }
  if (parser.length == parser.buffer.size()) {
    // Cannot happen while next_frame is called after each byte; keep the newest bytes.
    drop_front(parser, 1);
    ++parser.skipped_bytes;
  }
  parser.buffer[parser.length++] = byte;
}

ParsedFrame next_frame(FrameParser& p) {
  if (p.consumed > 0) {
    drop_front(p, p.consumed);
    p.consumed = 0;
  }
  // Skip to "@@" followed by two letters.
  size_t skip = 0;
  while (skip < p.length) {
    const uint8_t* b = p.buffer.data() + skip;
    const size_t left = p.length - skip;
    // A prefix cut short by the end of the buffer still counts as a possible start, so a lone "@"
    // or "@@C" is kept until more bytes arrive.
    if (b[0] == '@' && (left < 2 || b[1] == '@') && (left < 3 || is_letter(b[2])) &&
        (left < 4 || is_letter(b[3]))) {
      break;
    }
    ++skip;
  }
  if (skip > 0) {
    p.skipped_bytes += static_cast<uint32_t>(skip);
    drop_front(p, skip);
  }
  if (p.length < 4) return {};

  const std::span<const uint8_t> bytes(p.buffer.data(), p.length);
  const int row = find_request(p.buffer[2], p.buffer[3]);
  if (row >= 0) {
    const size_t expected = kRequestTable[row].length;
    if (p.length < expected) return {};
    const auto frame = bytes.first(expected);
    if (frame_ok(frame)) {
      p.consumed = expected;
      ++p.frames;
      return {ParseStatus::frame, row, frame};
    }
    // Dropping one byte instead of the whole length lets a good frame that began inside the
    // damaged one still be found.
    p.consumed = 1;  // look for the next "@@" behind this one
    ++p.bad_frames;
    return {ParseStatus::bad_frame, row, frame};
  }
  // The length of an unknown message is not known, so each possible end is tried, shortest first,
  // from the seven bytes of an empty payload upwards.
  for (size_t end = kMinFrame; end <= p.length; ++end) {
    const auto frame = bytes.first(end);
    if (frame_ok(frame)) {
      p.consumed = end;
      ++p.frames;
      return {ParseStatus::frame, -1, frame};
    }
  }
  // Without an end the frame may still be growing; only a full buffer proves it too long and gives
  // it up.
  if (p.length < p.buffer.size()) return {};
  p.consumed = 1;
  ++p.bad_frames;
  return {ParseStatus::bad_frame, -1, bytes};
}

}  // namespace rx::sim
