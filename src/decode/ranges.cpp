// Range data (Bg 6 channels, Eg 8), pseudorange corrections (Ce, and the link unit's
// Re in the same layout) and the leap second status (Bj).
#include <algorithm>

#include "conversions/byte_reader.h"
#include "decode/decoders.h"

namespace rx {

namespace {

inline constexpr uint16_t kLastLeapCode = 3;

// Whole seconds (24 bits) followed by a 32-bit count of nanoseconds.
double read_gps_seconds(ByteReader& r) {
  const uint32_t whole = r.u24();        // s
  const uint32_t nanoseconds = r.u32();  // ns
  return whole + nanoseconds * kNano;
}

void read_range_channel(ByteReader& r, ChannelStatus& channel, uint8_t& range_mode) {
  channel.svid = r.u8();
  range_mode = r.u8();
  channel.transmit_time = read_gps_seconds(r);
  channel.icp_previous = channel.icp;
  channel.icp = r.s32();                                   // 1/65536 cycle
  channel.raw_code_phase = static_cast<int32_t>(r.u24());  // 24 bits, unsigned
  channel.code_disc = r.s16();
}

void read_correction(ByteReader& r, CorrectionEntry& entry) {
  entry.svid = r.u8();            // 0 = empty
  entry.prc = r.s24() * kCenti;   // 0.01 m
  entry.prrc = r.s16() * kMilli;  // 0.001 m/s
  entry.iode = r.u8();
}

}  // namespace

void decode_range_data(Payload payload, size_t channel_count, Model& model) {
  ByteReader r(payload);
  model.range.local_time = read_gps_seconds(r);
  const size_t channels = std::min(channel_count, model.position.channels.size());
  for (size_t i = 0; i < channels; ++i) {
    read_range_channel(r, model.position.channels[i], model.range.range_mode[i]);
  }
}

void decode_corrections(Payload payload, CorrectionTable& corrections) {
  ByteReader r(payload);
  corrections.time_reference = r.u24() * kDeci;  // 0.1 s
  for (CorrectionEntry& entry : corrections.entries) read_correction(r, entry);
  // An eight-channel receiver sends channels 7 and 8 in a second message with the same
  // reference time; a zero time never marks a continuation.
  corrections.second_part =
      corrections.last_reference != 0.0 && corrections.last_reference == corrections.time_reference
          ? 1
          : 0;
  corrections.last_reference = corrections.time_reference;
}

void decode_leap_second(Payload payload, LeapSecondStatus& leap_second) {
  ByteReader r(payload);
  const uint8_t code = r.u8();  // 0 none, 1 add, 2 remove, 3 unknown
  if (code <= kLastLeapCode) leap_second.leap_code = code;
}

}  // namespace rx
