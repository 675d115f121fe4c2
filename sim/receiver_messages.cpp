// The beacon, channel-logic and display-data messages of the simulated receiver.
#include <algorithm>
#include <cmath>

#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/message_fields.h"
#include "sim/messages.h"

namespace rx::sim {

// The varying readings follow one sine of the epoch time with a period of about 82 s, so they rise
// and fall together and repeat for the same instant. Good bits move between 95 and 99, field
// strength between 49 and 55, SNR between 16 and 20.
uint16_t build_beacon_status(const Epoch& e, const BeaconState& beacon, std::span<uint8_t> out) {
  const double wobble = std::sin(e.unix_utc_s / 13.0);
  FrameWriter w(out);
  w.begin_frame('D', 'b');
  w.put_byte(static_cast<uint8_t>(97 + std::lround(2 * wobble)));    // good bits, percent
  w.put_byte(0);                                                     // automatic search
  w.put_byte(0);                                                     // blanking count
  w.put_be(static_cast<uint16_t>(std::lround(52 + 3 * wobble)), 2);  // dB uV/m
  w.put_byte(static_cast<uint8_t>(std::lround(18 + 2 * wobble)));    // SNR, dB
  w.put_be(beacon.frequency, 2);                                     // 0.1 kHz
  w.put_byte(beacon.bit_rate);                                       // bps
  w.put_byte(2);                                                     // locked
  w.put_byte(9);                                                     // last RTCM message type
  return w.end_frame();
}

// Sends the three values as given; their meaning and range are up to the caller.
uint16_t build_beacon_answer(uint16_t param1, uint8_t param2, uint8_t letter,
                             std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('D', 'd');
  w.put_be(param1, 2);
  w.put_byte(param2);
  w.put_byte(letter);
  return w.end_frame();
}

BeaconEntry beacon_directory_entry(int index) {
  static constexpr BeaconEntry kBeacons[kBeaconDirectorySize] = {
      {2864, 38}, {2985, 45}, {3035, 62}, {3045, 30}, {3140, 27}};
  // An index outside the table gives the nearest end: -1 returns the 2864 entry and 9 the 3140
  // entry.
  return kBeacons[std::clamp(index, 0, kBeaconDirectorySize - 1)];
}

namespace {

// The twelve bytes that open both channel-logic messages. It must come directly after begin_frame,
// before the channel blocks.
void put_logic_common(FrameWriter& w, const Epoch& e, uint8_t application) {
  w.put_byte(application);
  w.put_byte(0);                             // selection logic
  w.put_be(s16_of(e.track.v_north_mps), 2);  // m/s
  w.put_be(s16_of(e.track.v_east_mps), 2);
  w.put_be(s16_of(e.track.v_up_mps), 2);
  // Dividing a rate in m/s by the carrier wavelength gives Hz: 0.5 m/s is about 2.6 Hz.
  w.put_be(s16_of(e.clock_drift_mps / kL1WavelengthM), 2);  // oscillator, Hz
  w.put_byte(0);                                            // no recalculation
  w.put_byte(0);                                            // no phase-1 search
}

constexpr uint8_t kLogicTrack = 3;
constexpr uint8_t kLogicModeS3 = 2;

}  // namespace

// Writes six blocks whatever e.channel_count says; on an eight-channel receiver the last two
// channels do not appear.
uint16_t build_channel_logic1(const Epoch& e, uint8_t application, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('T', 'c');
  put_logic_common(w, e, application);
  for (int c = 0; c < 6; ++c) {
    const TrackedChannel& ch = e.channels[c];
    const bool active = ch.svid != 0;
    w.put_byte(ch.svid);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? kLogicModeS3 : 0);
    // The same value as in the range message for this epoch. The cast keeps negative offsets as
    // two's complement, so -40 goes out as 0xFFD8.
    w.put_be(active ? static_cast<uint16_t>(measure_range(e, ch).code_disc) : 0, 2);  // offset
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);                        // Hz
  }
  return w.end_frame();
}

uint16_t build_channel_logic2(const Epoch& e, uint8_t application, uint8_t first, uint8_t second,
                              std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('T', 'd');
  put_logic_common(w, e, application);
  for (uint8_t wanted : {first, second}) {
    // Turns the 1-based request into an index: 6 becomes 5, while 0 or a number above the channel
    // count becomes 0. The index is sent back below, so the reader sees which channel was
    // reported.
    const int c = wanted >= 1 && wanted <= e.channel_count ? wanted - 1 : 0;
    const TrackedChannel& ch = e.channels[c];
    const bool active = ch.svid != 0;
    // An idle channel gets a default measurement whose fields are all zero, so those written from
    // m need no test of their own.
    const RangeMeasurement m = active ? measure_range(e, ch) : RangeMeasurement{};
    w.put_byte(static_cast<uint8_t>(c));  // 0-based
    w.put_byte(ch.svid);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? kLogicModeS3 : 0);
    w.put_byte(active ? 1 : 0);                                         // pattern on
    w.put_byte(0);                                                      // step
    w.put_be(static_cast<uint16_t>(m.code_disc), 2);                    // offset
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);          // Hz
    w.put_be(static_cast<uint32_t>(std::llround(m.pseudorange_m)), 4);  // code range, m
    w.put_be(m.raw_code_phase, 4);                                      // 1/1024 chip
  }
  return w.end_frame();
}

// Has a block for each of the kMaxChannels channels, so the length does not change with the
// channel count in use.
uint16_t build_display_data(const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'z');
  w.put_be(static_cast<uint32_t>(std::floor(e.gps_week_seconds)), 4);  // s of the week
  w.put_byte(static_cast<uint8_t>(e.channel_count));
  w.put_byte(static_cast<uint8_t>(e.tracked));
  for (int c = 0; c < kMaxChannels; ++c) {  // 32 bytes per channel
    const TrackedChannel& ch = e.channels[c];
    // Channels past the count in use are treated as idle and sent as zeros.
    const bool active = c < e.channel_count && ch.svid != 0;
    const RangeMeasurement m = active ? measure_range(e, ch) : RangeMeasurement{};
    // Height of the correlation triangle, proportional to signal strength. The eight taps below
    // lie at -3.5 to 3.5 half chips and take the shares 0, 0, 0.25, 0.75, 0.75, 0.25, 0, 0 of it.
    // A strength of 8 gives a peak of 320 and taps of 0, 0, 80, 240, 240, 80, 0, 0; an idle
    // channel gives zeros.
    const double peak = active ? 40.0 * signal_strength(ch.satellite) : 0.0;
    w.put_byte(active ? ch.svid : 0);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? signal_strength(ch.satellite) : 0);
    w.put_byte(active ? static_cast<uint8_t>(std::lround(ch.satellite.elevation_deg)) : 0);
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);  // Hz
    w.put_be(m.raw_code_phase, 3);
    w.put_be(m.icp, 4);
    // Correlator taps from early to late, half a chip apart: the triangle of the code.
    for (int tap = -4; tap < 4; ++tap)
      w.put_be(s16_of(peak * std::max(0.0, 1.0 - std::abs(tap + 0.5) / 2.0)), 2);
    w.put_be(static_cast<uint16_t>(m.code_disc), 2);
    w.put_byte(0);  // spare
  }
  for (int k = 0; k < 4; ++k) w.put_byte(0);  // spare
  return w.end_frame();
}

}  // namespace rx::sim
