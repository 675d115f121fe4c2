#pragma once
// Cuts the byte stream from the console into frames. A frame of a message the receiver
// knows ends at that message's length; any other frame ends at the first CR LF that
// follows a matching checksum. Bytes outside frames are skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rx::sim {

// The longest frame taken from the console (a typed frame fills at most its transmit
// buffer); a longer run without an end is dropped.
inline constexpr size_t kMaxRequestLength = 1024;

enum class ParseStatus : uint8_t { need_more, frame, bad_frame };

struct ParsedFrame {
  ParseStatus status = ParseStatus::need_more;
  int row = -1;                         // request row of the identifier, -1 if unknown
  std::span<const uint8_t> frame = {};  // valid until the next call
};

struct FrameParser {
  std::array<uint8_t, kMaxRequestLength> buffer{};
  size_t length = 0;
  size_t consumed = 0;  // bytes at the front to drop before the next look
  uint32_t frames = 0;
  uint32_t bad_frames = 0;
  uint32_t skipped_bytes = 0;
};

void push_byte(FrameParser& parser, uint8_t byte);
// The next complete frame or bad frame in the bytes pushed so far; call until it
// reports need_more.
ParsedFrame next_frame(FrameParser& parser);
void reset(FrameParser& parser);

}  // namespace rx::sim
