#pragma once
// Assembles one frame per call from the serial port, a played-back capture or a frame
// looped back from the console's own encoders, and checks its length, line end and
// checksum against the message table.
#include <array>
#include <cstdint>
#include <cstdio>

#include "link/frame.h"
#include "link/message_table.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace rx {

// Receives a copy of every byte the frame receiver takes (the raw capture).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void put(uint8_t byte) = 0;
};

// The link's state, owned by the console.
struct LinkState {
  ReceiveBuffer receive_buffer{};
  TransmitBuffer transmit_buffer{};
  // Frames built by commands go to the frame receiver instead of the serial line.
  bool loopback_mode = false;
  uint16_t loopback_length = 0;  // a looped-back frame waits in receive_buffer
  // No valid frame since the plain start-up: the next receive step waits 2 seconds,
  // and one that ends without a valid frame asks for the full start-up scan.
  bool receiver_needs_scan = false;
  // Bytes come from the playback file instead of the serial port.
  bool byte_playback = false;
  int32_t playback_remaining = 0;
  // The start of a frame ("@@" and an identifier of the table) found behind a frame of
  // an unknown identifier in the same burst: the next step begins with it.
  std::array<uint8_t, 4> carried_start{};
  bool start_carried = false;
  // Counters, for diagnostics.
  uint64_t frames_ok = 0;
  uint64_t frames_bad = 0;
};

struct ReceiveIo {
  SerialPort& port;
  Clock& clock;
  std::FILE* playback = nullptr;  // the ".BIN" run file while byte_playback is set
  ByteSink* capture = nullptr;    // the raw capture while it is on
};

struct ReceiveResult {
  bool frame_ok = false;
  uint16_t received_count = 0;
  int16_t message_index = kNoMessage;
  // The playback file is exhausted: the caller closes it and input returns to the
  // keyboard (byte_playback is already cleared).
  bool playback_ended = false;
  // The calendar clock when the frame's first byte was taken from the port (ns since
  // 1970; 0 for a frame played back or looped back), for time samples.
  int64_t first_byte_ns = 0;
};

// One receive step. Returns as soon as one frame is complete (valid or not), when the
// line has been quiet for 3 ms (longer once the identifier has given the frame's
// length: see frame_gap_ms), or when the buffer is full (bad data). A frame of an
// unknown identifier also ends, as bad data, where the next frame starts behind it.
// The pause that a frame of known length may have between two of its pieces before it
// is abandoned: a USB serial adapter holds received bytes until its latency timer runs
// out (16 ms unless set otherwise), and the line needs time for the next characters.
int frame_gap_ms(int baud);
ReceiveResult receive_frame(LinkState& link, const MessageTable& table, ReceiveIo& io);

}  // namespace rx
