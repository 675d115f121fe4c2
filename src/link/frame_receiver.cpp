#include "link/frame_receiver.h"

#include <algorithm>

namespace rx {
namespace {

constexpr uint8_t kAt = 0x40;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
// Quiet gap that ends a receive step: at 9600 baud a byte takes about 1 ms.
constexpr int kQuietGapMs = 3;
// The latency timer of a USB serial adapter as it comes (FTDI and most others).
constexpr int kAdapterLatencyMs = 16;
// Characters whose time at the line's speed the frame gap also allows.
constexpr int kGapCharacters = 2;
constexpr int kBitsPerCharacter = 10;  // start, 8 data bits, stop

// The state of one receive step.
struct Gathering {
  uint16_t n = 0;        // bytes gathered from offset 0
  int16_t expected = 0;  // total length from the message table, 0 until known
  int16_t message_index = kNoMessage;
  bool second_at_seen = false;
  // The identifier is not in the table: the frame runs until the line goes quiet or the
  // next frame starts.
  bool unknown_identifier = false;
  bool byte_taken = false;  // a byte was taken since the last pause
  bool frame_ok = false;
  bool frame_bad = false;
  bool playback_ended = false;
  // This step delivers a frame looped back from the console's own encoders.
  bool from_loopback = false;
  int64_t first_byte_ns = 0;  // when the frame's first byte came from the port

  bool done() const { return frame_ok || frame_bad; }
};

bool frame_is_valid(const ReceiveBuffer& buffer, uint16_t n) {
  if (buffer[n - 2] != kCr || buffer[n - 1] != kLf) return false;
  return frame_checksum(std::span<const uint8_t>(buffer.data(), n)) == buffer[n - 3];
}

// A byte from the playback file, or -1 at its end (which also ends playback).
int take_playback_byte(LinkState& link, ReceiveIo& io, Gathering& g) {
  const int32_t remaining_before = link.playback_remaining;
  if (remaining_before > 0) --link.playback_remaining;
  // One thread reads the file: the unlocked getc is the plain buffer read.
  const int byte = remaining_before > 0 && io.playback ? getc_unlocked(io.playback) : EOF;
  if (byte == EOF) {
    link.byte_playback = false;
    link.playback_remaining = 0;
    g.playback_ended = true;
    return -1;
  }
  return byte;
}

// Stores a byte taken from the port or the playback file. A byte at offset 0 that is
// not "@" is overwritten by the next one; once a frame has begun every byte stays.
void store_byte(LinkState& link, ReceiveIo& io, Gathering& g, uint8_t byte) {
  link.receive_buffer[g.n] = byte;
  if (io.capture) io.capture->put(byte);
  if (link.receive_buffer[0] == kAt) ++g.n;
}

// A looped-back frame is already in the buffer; it is delivered in three steps: to
// offset 2, to offset 4 (identifier lookup), then to its whole length.
void step_loopback(LinkState& link, Gathering& g) {
  if (g.n == 0) {
    g.n = 2;
  } else if (g.n == 2) {
    g.n = 4;
  } else if (g.n == 4) {
    const uint16_t length = link.loopback_length;
    link.loopback_length = 0;
    g.n = static_cast<uint16_t>(std::min<size_t>(length, kReceiveBufferSize));
    if (length > kReceiveBufferSize) g.frame_bad = true;
  }
}

void check_gathered(LinkState& link, const MessageTable& table, Gathering& g) {
  ReceiveBuffer& buffer = link.receive_buffer;
  if (g.n == 2 && !g.second_at_seen) {
    if (buffer[1] == kAt) {
      g.second_at_seen = true;
    } else if (g.from_loopback) {
      // A looped-back frame that does not begin with "@@" would start over for ever.
      link.loopback_length = 0;
      g.frame_bad = true;
      return;
    } else {
      g.n = 0;
      buffer[0] = 0;
    }
  }
  // Any run of "@" collapses to two.
  if (g.n == 3 && buffer[2] == kAt) g.n = 2;
  if (g.n == 4) {
    g.message_index = table.lookup(buffer[2], buffer[3]);
    if (g.message_index != kNoMessage) {
      g.expected = MessageTable::total_length(g.message_index);
    } else {
      // A looped-back frame is one frame, gathered to its end.
      g.unknown_identifier = !g.from_loopback;
    }
  } else if (g.unknown_identifier && g.n >= 8 && buffer[g.n - 4] == kAt && buffer[g.n - 3] == kAt &&
             table.lookup(buffer[g.n - 2], buffer[g.n - 1]) != kNoMessage) {
    // The next frame starts here: the unknown one ends in front of it as bad data, and
    // the next step begins with this start instead of losing the frame.
    std::copy_n(buffer.begin() + (g.n - 4), 4, link.carried_start.begin());
    link.start_carried = true;
    g.n = static_cast<uint16_t>(g.n - 4);
    g.frame_bad = true;
    return;
  }
  if (g.n >= 7 && g.n == g.expected) {
    if (frame_is_valid(buffer, g.n)) {
      g.frame_ok = true;
      link.receiver_needs_scan = false;
    } else {
      g.frame_bad = true;
    }
  }
  // The buffer is full and no frame has completed: bad data, never an overrun.
  if (!g.done() && g.n >= kReceiveBufferSize) g.frame_bad = true;
}

// Once the identifier has given a played-back frame's length, the rest of it is taken in
// one read: the checks look at the frame again only when it is complete (or the buffer
// full). A short read leaves the end of the file to the next byte-wise step.
bool take_rest_of_played_back_frame(LinkState& link, ReceiveIo& io, Gathering& g) {
  if (g.done() || g.expected <= static_cast<int16_t>(g.n) || io.playback == nullptr ||
      link.playback_remaining <= 0) {
    return false;
  }
  size_t wanted = static_cast<size_t>(g.expected) - g.n;
  wanted = std::min(wanted, kReceiveBufferSize - g.n);
  wanted = std::min(wanted, static_cast<size_t>(link.playback_remaining));
  uint8_t* const start = link.receive_buffer.data() + g.n;
  const size_t got = std::fread(start, 1, wanted, io.playback);
  link.playback_remaining -= static_cast<int32_t>(got);
  if (io.capture) {
    for (size_t i = 0; i < got; ++i) io.capture->put(start[i]);
  }
  g.n = static_cast<uint16_t>(g.n + got);
  return got > 0;
}

// The same from the port: what it already holds of the rest of the frame, in one read.
bool take_rest_of_received_frame(LinkState& link, ReceiveIo& io, Gathering& g) {
  if (g.done() || g.expected <= static_cast<int16_t>(g.n)) return false;
  const size_t wanted = std::min(static_cast<size_t>(g.expected) - g.n, kReceiveBufferSize - g.n);
  uint8_t* const start = link.receive_buffer.data() + g.n;
  const size_t got = io.port.read_bytes(std::span<uint8_t>(start, wanted));
  if (io.capture) {
    for (size_t i = 0; i < got; ++i) io.capture->put(start[i]);
  }
  g.n = static_cast<uint16_t>(g.n + got);
  return got > 0;
}

// The rest of a frame whose identifier has just given its length, in one read.
bool take_rest_of_frame(LinkState& link, ReceiveIo& io, Gathering& g) {
  return link.byte_playback ? take_rest_of_played_back_frame(link, io, g)
                            : take_rest_of_received_frame(link, io, g);
}

bool source_has_byte(const LinkState& link, ReceiveIo& io, const Gathering& g) {
  if (g.from_loopback) return link.loopback_length != 0;
  // In loopback mode the port is not polled; a capture being played back still plays.
  if (link.byte_playback) return true;
  return !link.loopback_mode && io.port.bytes_waiting() > 0;
}

// Gathers until a frame is complete or bad, or no byte is waiting.
void gather_waiting_bytes(LinkState& link, const MessageTable& table, ReceiveIo& io, Gathering& g) {
  while (!g.done() && source_has_byte(link, io, g)) {
    if (g.from_loopback) {
      step_loopback(link, g);
    } else {
      g.byte_taken = true;
      if (link.byte_playback) {
        const int byte = take_playback_byte(link, io, g);
        if (byte < 0) continue;  // the file is exhausted: nothing stored or counted
        store_byte(link, io, g, static_cast<uint8_t>(byte));
        check_gathered(link, table, g);
        // The identifier has just given the length: the rest comes in one read.
        if (g.n == 4 && take_rest_of_frame(link, io, g)) check_gathered(link, table, g);
        continue;
      } else {
        const int byte = io.port.read_byte();
        if (byte < 0) break;
        if (g.n == 0) g.first_byte_ns = io.clock.realtime_nanoseconds();
        store_byte(link, io, g, static_cast<uint8_t>(byte));
        check_gathered(link, table, g);
        if (g.n == 4 && take_rest_of_frame(link, io, g)) check_gathered(link, table, g);
        continue;
      }
    }
    check_gathered(link, table, g);
  }
}

// A frame start carried over from the last step: the four bytes were taken (and
// captured) then, and go back in front of what follows.
void resume_carried_start(LinkState& link, const MessageTable& table, ReceiveIo& io, Gathering& g) {
  std::copy(link.carried_start.begin(), link.carried_start.end(), link.receive_buffer.begin());
  link.start_carried = false;
  g.n = 4;
  g.second_at_seen = true;
  check_gathered(link, table, g);
  if (take_rest_of_frame(link, io, g)) check_gathered(link, table, g);
}

}  // namespace

int frame_gap_ms(int baud) {
  const int rate = std::max(baud, 1);
  const int characters_ms = (kGapCharacters * kBitsPerCharacter * 1000 + rate - 1) / rate;
  return kQuietGapMs + kAdapterLatencyMs + characters_ms;
}

ReceiveResult receive_frame(LinkState& link, const MessageTable& table, ReceiveIo& io) {
  if (link.receiver_needs_scan) io.clock.wait_seconds(2);
  // A pending looped-back frame is left alone.
  if (link.loopback_length == 0) std::fill_n(link.receive_buffer.begin(), 4, uint8_t{0});

  Gathering g;
  g.from_loopback = link.loopback_mode && link.loopback_length != 0;
  // (In loopback mode the port is not read; a capture being played back still plays.)
  if (link.start_carried && !g.from_loopback && (!link.loopback_mode || link.byte_playback)) {
    resume_carried_start(link, table, io, g);
    g.byte_taken = true;
  }
  for (;;) {
    gather_waiting_bytes(link, table, io, g);
    if (g.done() || !g.byte_taken) break;
    g.byte_taken = false;
    // A network may deliver a frame in pieces with longer pauses than the line's own,
    // and so may a USB adapter once a frame of known length has begun; noise and a
    // frame of unknown identifier end at the line's own quiet gap.
    const int gap = g.expected > 0 ? frame_gap_ms(io.port.line_baud()) : kQuietGapMs;
    io.clock.wait_readable({io.port.poll_fd()}, gap + io.port.arrival_gap_ms());
  }

  if (g.frame_ok) {
    ++link.frames_ok;
  } else if (g.n > 0) {
    ++link.frames_bad;
  }
  ReceiveResult result;
  result.frame_ok = g.frame_ok;
  result.received_count = g.n;
  result.message_index = g.message_index;
  result.playback_ended = g.playback_ended;
  result.first_byte_ns = g.first_byte_ns;
  return result;
}

}  // namespace rx
