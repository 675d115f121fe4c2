#pragma once
// Captures made by the simulator's message builders, for the capture tool's tests and
// benchmark: the bytes a receiver would have sent, one group of messages per second.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "link/frame.h"
#include "link/message_table.h"
#include "sim/messages.h"
#include "sim/navigation.h"
#include "sim/settings.h"

namespace rx::testing {

// 00:00:00 UTC on 10 November 1994, Unix time scale.
inline constexpr double kCaptureStartUtc = 784425600.0;

class CaptureBuilder {
 public:
  std::vector<uint8_t> bytes;

  sim::Epoch epoch(double seconds_from_start, int channels) {
    return sim::compute_epoch(settings_, table_, channels, kCaptureStartUtc + seconds_from_start);
  }
  void add(uint16_t length) {
    bytes.insert(bytes.end(), scratch_.begin(), scratch_.begin() + length);
  }
  std::span<uint8_t> scratch() { return scratch_; }

  // The position, visibility, range and extended messages of one second (6 channels).
  void add_second(double seconds_from_start) {
    const sim::Epoch e = epoch(seconds_from_start, 6);
    add(sim::build_position(e, 6, scratch_));
    add(sim::build_visibility(e, scratch_));
    add(sim::build_range(e, 6, scratch_));
    add(sim::build_extended(e, 6, scratch_));
  }

  // A frame of an identifier whose payload bytes run from `seed` upwards.
  // The link unit's event position in the geodetic system, `s` seconds into the capture:
  // latitude and longitude in milliarcseconds, the height in centimetres.
  void add_event(int s) {
    FrameWriter writer(scratch_);
    writer.begin_frame('R', 'n');
    writer.put_byte(3);  // 15 March 2024, 10:20:ss.250
    writer.put_byte(15);
    writer.put_be(2024, 2);
    writer.put_byte(10);
    writer.put_byte(20);
    writer.put_byte(static_cast<uint8_t>(s % 60));
    writer.put_be(250, 2);
    writer.put_be(static_cast<uint32_t>(171000000 + 37 * s), 4);  // 47.5 degrees north
    writer.put_be(static_cast<uint32_t>(-30600000 - 11 * s), 4);  // 8.5 degrees west
    writer.put_be(static_cast<uint32_t>(40012 + s), 4);           // 400.12 m
    writer.put_byte(0);                                           // no zone
    add(static_cast<uint16_t>(writer.end_frame()));
  }

  void add_patterned(const char* id, uint8_t seed) {
    const int16_t index =
        MessageTable().lookup(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
    const int length = MessageTable::total_length(index);
    FrameWriter writer(scratch_);
    writer.begin_frame(id[0], id[1]);
    for (int i = 0; i < length - 7; ++i) writer.put_byte(static_cast<uint8_t>(seed + 13 * i));
    add(static_cast<uint16_t>(writer.end_frame()));
  }

 private:
  sim::SettingsInForce settings_ = sim::default_settings();
  sim::ChannelTable table_;
  std::array<uint8_t, 1024> scratch_{};
};

// Ba, Bb, Bg and Bk every second for `seconds` seconds (a day is 86,400: 345,600 frames).
inline std::vector<uint8_t> day_capture(int seconds) {
  CaptureBuilder builder;
  for (int s = 0; s < seconds; ++s) builder.add_second(s);
  return std::move(builder.bytes);
}

// Every message that a record word logs, six- and eight-channel forms (six only without
// `eight_channel`, for the six-channel program, which takes the others for bad data),
// with noise and a frame that fails its checksum: `seconds` groups.
inline std::vector<uint8_t> every_log_capture(int seconds, bool eight_channel = true) {
  CaptureBuilder b;
  for (int s = 0; s < seconds; ++s) {
    const sim::Epoch six = b.epoch(s, 6);
    const sim::Epoch eight = b.epoch(s, 8);
    b.add(sim::build_position(six, 6, b.scratch()));
    if (eight_channel) b.add(sim::build_position(eight, 8, b.scratch()));
    b.add(sim::build_visibility(six, b.scratch()));
    b.add(sim::build_range(six, 6, b.scratch()));
    if (eight_channel) b.add(sim::build_range(eight, 8, b.scratch()));
    b.add(sim::build_extended(six, 6, b.scratch()));
    if (eight_channel) b.add(sim::build_extended(eight, 8, b.scratch()));
    b.add(sim::build_corrections(six, 0, b.scratch()));
    if (s % 2 == 0) b.add(sim::build_corrections(six, 1, b.scratch()));
    b.add(sim::build_almanac_page(six, 1 + s % 24, b.scratch()));
    b.add(sim::build_ephemeris(six, 2 + s % 20, b.scratch()));
    b.add(sim::build_display_data(six, b.scratch()));
    b.add_patterned("Cd", static_cast<uint8_t>(s));
    if (eight_channel) b.add_patterned("Fd", static_cast<uint8_t>(s + 1));
    b.add_event(s);
    b.add_patterned("Ag", static_cast<uint8_t>(s + 3));
    // Noise before a frame, and a position frame with a wrong checksum.
    const uint8_t noise[] = {0x13, 0x40, 0x78, 0x00};
    b.bytes.insert(b.bytes.end(), std::begin(noise), std::end(noise));
    const uint16_t n = sim::build_position(six, 6, b.scratch());
    b.scratch()[n - 3] ^= 0x5A;
    b.add(n);
  }
  return std::move(b.bytes);
}

}  // namespace rx::testing
