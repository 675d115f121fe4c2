/*
 * Turns a byte stream into CRC-checked messages and unpacks the GPS ones into records. The framer
 * keeps unread bytes at the front of one buffer: feed adds a byte, runs next_step until it needs
 * more, and hands each good frame to the callback before dropping it. The decoders share no state
 * and expect a message without its header and CRC. Each fills a local record and copies it to the
 * output after the last check, so a false return leaves the caller's record as it was.
 */
#include "corrections/rtcm3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "conversions/bit_fields.h"

namespace rx {
namespace {

constexpr double kLightMillisecond = kSpeedOfLight / 1000.0;  // metres
constexpr int kMsmL1Ca = 2;  // the signal number of L1 C/A in the GPS signal mask

}  // namespace

// On Step::frame the bytes stay in the buffer, because feed still passes a view of them to the
// callback; feed then drops them itself.
Rtcm3Framer::Step Rtcm3Framer::next_step() {
  if (length_ == 0) return Step::need_more;
  if (buffer_[0] != kRtcm3Preamble) {
    ++counts_.skipped_bytes;
    drop(1);
    return Step::dropped;
  }
  if (length_ < 3) return Step::need_more;
  if ((buffer_[1] & 0xFCu) != 0) {  // not a header: the reserved bits are zero
    ++counts_.skipped_bytes;
    drop(1);
    return Step::dropped;
  }
  // Length bytes 0x00 0x13 give 19 + 6 = 25 bytes. The largest length, 1023, gives 1029, exactly
  // the buffer's capacity, so a full buffer always ends in a frame or a drop before feed stores
  // another byte.
  const size_t size = frame_size();
  if (length_ < size) return Step::need_more;
  const uint32_t sent = (static_cast<uint32_t>(buffer_[size - 3]) << 16) |
                        (static_cast<uint32_t>(buffer_[size - 2]) << 8) | buffer_[size - 1];
  if (crc24q(std::span<const uint8_t>(buffer_.data(), size - 3)) != sent) {
    // Not a frame after all: look for the next preamble from the byte after this one.
    ++counts_.bad_frames;
    // Only the preamble byte goes. The bytes behind it are scanned again, since a real frame may
    // start inside the false one.
    ++counts_.skipped_bytes;
    drop(1);
    return Step::dropped;
  }
  ++counts_.frames;
  return Step::frame;
}

void Rtcm3Framer::drop(size_t n) {
  // The clamp keeps length_ - n from wrapping below zero.
  n = std::min(n, length_);
  std::memmove(buffer_.data(), buffer_.data() + n, length_ - n);
  length_ -= n;
}

uint16_t rtcm3_message_type(std::span<const uint8_t> message) {
  if (message.size() < 2) return 0;
  // Bytes 0x3E 0xD0 give 0x3E0 | 0xD = 1005.
  return static_cast<uint16_t>((message[0] << 4) | (message[1] >> 4));
}

bool decode_rtcm3_observations(std::span<const uint8_t> message, ObservationSet& out) {
  BitReader r(message);
  const auto type = static_cast<uint16_t>(r.u(12));
  if (type != 1002 && type != 1004) return false;
  ObservationSet set;
  set.message = type;
  set.station = static_cast<uint16_t>(r.u(12));
  set.tow_s = static_cast<double>(r.u(30)) * 0.001;  // ms
  r.skip(1);                                         // more messages of this epoch follow
  const int count = static_cast<int>(r.u(5));
  r.skip(1 + 3);  // smoothing indicator and interval
  for (int i = 0; i < count; ++i) {
    const auto svid = static_cast<uint8_t>(r.u(6));
    r.skip(1);                                      // code: C/A or P
    const uint64_t range = r.u(24);                 // 0.02 m, modulo one light-millisecond
    r.skip(20 + 7);                                 // phase range minus pseudorange, lock time
    const uint64_t ambiguity = r.u(8);              // light-milliseconds
    r.skip(8);                                      // carrier-to-noise
    if (type == 1004) r.skip(2 + 14 + 20 + 7 + 8);  // L2
    // The test comes after the whole entry is read, so a skipped satellite leaves the reader at
    // the start of the next one.
    if (svid >= 1 && svid <= kGpsSatellites && set.count < kGpsSatellites) {
      // An ambiguity of 70 and a range of 1000 give 70 * 299792.458 + 20 = 20985492.06 m.
      set.satellites[set.count++] = {svid, static_cast<double>(ambiguity) * kLightMillisecond +
                                               static_cast<double>(range) * 0.02};
    }
  }
  // One check covers all the reads: a count that promises more satellites than the message holds
  // rejects the whole set.
  if (r.overrun()) return false;
  out = set;
  return true;
}

bool decode_rtcm3_msm(std::span<const uint8_t> message, ObservationSet& out) {
  BitReader r(message);
  const auto type = static_cast<uint16_t>(r.u(12));
  if (type < 1074 || type > 1077) return false;
  const int msm = type - 1070;
  ObservationSet set;
  set.message = type;
  set.station = static_cast<uint16_t>(r.u(12));
  set.tow_s = static_cast<double>(r.u(30)) * 0.001;
  r.skip(1 + 3 + 7 + 2 + 2 + 1 + 3);  // multiple message, IODS, reserved, clock, smoothing
  std::array<uint8_t, 64> sats{};
  int nsat = 0;
  for (int i = 1; i <= 64; ++i) {
    if (r.u(1) != 0) sats[nsat++] = static_cast<uint8_t>(i);
  }
  std::array<uint8_t, 32> signals{};
  int nsig = 0;
  for (int i = 1; i <= 32; ++i) {
    if (r.u(1) != 0) signals[nsig++] = static_cast<uint8_t>(i);
  }
  // The two masks could ask for up to 64 * 32 cells; the arrays below hold 64.
  if (nsat * nsig > 64) return false;
  // One flag per satellite and signal pair, satellite by satellite: with 3 signals, index 4 is the
  // second satellite's second signal.
  std::array<bool, 64> cells{};
  int ncell = 0;
  for (int i = 0; i < nsat * nsig; ++i) {
    cells[i] = r.u(1) != 0;
    ncell += cells[i] ? 1 : 0;
  }
  // Satellite data: each field for every satellite before the next field.
  const bool extended = msm == 5 || msm == 7;
  std::array<double, 64> rough_m{};
  std::array<bool, 64> rough_valid{};
  for (int s = 0; s < nsat; ++s) {
    const uint64_t ms = r.u(8);
    rough_valid[s] = ms != 255;
    rough_m[s] = static_cast<double>(ms) * kLightMillisecond;
  }
  if (extended) r.skip(static_cast<size_t>(4 * nsat));
  // The remainder within the millisecond, in 1/1024 steps: 70 ms and 512 make 70.5
  // light-milliseconds.
  for (int s = 0; s < nsat; ++s)
    rough_m[s] += static_cast<double>(r.u(10)) * kLightMillisecond / 1024.0;
  if (extended) r.skip(static_cast<size_t>(14 * nsat));
  // Signal data: the fine pseudoranges of every cell, then the other fields.
  const bool high = msm == 6 || msm == 7;
  const int fine_bits = high ? 20 : 15;
  // A power of two in milliseconds: a 15-bit value of 1024 is 2^-14 ms, about 18.3 m.
  const int fine_scale = high ? -29 : -24;
  std::array<double, 64> fine_m{};
  std::array<bool, 64> fine_valid{};
  for (int c = 0; c < ncell; ++c) {
    const int64_t fine = r.s(fine_bits);
    // The most negative value means no measurement: -16384 in 15 bits, -524288 in 20.
    fine_valid[c] = fine != -(int64_t{1} << (fine_bits - 1));
    fine_m[c] = std::ldexp(static_cast<double>(fine), fine_scale) * kLightMillisecond;
  }
  const int rest = high ? 24 + 10 + 1 + 10 : 22 + 4 + 1 + 6;
  // Nothing is read after these fields, but skipping them lets the overrun check catch a message
  // cut short within them.
  r.skip(static_cast<size_t>((rest + (extended ? 15 : 0)) * ncell));
  if (r.overrun()) return false;
  int cell = 0;
  for (int s = 0; s < nsat; ++s) {
    for (int g = 0; g < nsig; ++g) {
      if (!cells[s * nsig + g]) continue;
      // The fine values exist for set cells only, so the counter moves on before any test can skip
      // the cell; otherwise later satellites would get the wrong fine range.
      const int c = cell++;
      if (signals[g] != kMsmL1Ca || !rough_valid[s] || !fine_valid[c]) continue;
      if (sats[s] > kGpsSatellites || set.count >= kGpsSatellites) continue;
      set.satellites[set.count++] = {sats[s], rough_m[s] + fine_m[c]};
    }
  }
  out = set;
  return true;
}

bool decode_rtcm3_station(std::span<const uint8_t> message, StationPosition& out) {
  BitReader r(message);
  const auto type = static_cast<uint16_t>(r.u(12));
  if (type != 1005 && type != 1006) return false;
  StationPosition p;
  p.station = static_cast<uint16_t>(r.u(12));
  r.skip(6 + 4);  // realisation year, systems, reference station
  p.position.x = static_cast<double>(r.s(38)) * 0.0001;
  r.skip(2);  // oscillator, reserved
  p.position.y = static_cast<double>(r.s(38)) * 0.0001;
  r.skip(2);  // quarter cycle
  p.position.z = static_cast<double>(r.s(38)) * 0.0001;
  // A 1005 message has no height field, so the height stays at its default of 0.
  if (type == 1006) p.antenna_height_m = static_cast<double>(r.u(16)) * 0.0001;
  if (r.overrun()) return false;
  p.valid = true;
  out = p;
  return true;
}

bool decode_rtcm3_ephemeris(std::span<const uint8_t> message, GpsEphemeris& out) {
  BitReader r(message);
  if (r.u(12) != 1019) return false;
  GpsEphemeris e;
  // The fields are read in wire order and each call advances the reader, so the assignments below
  // cannot be reordered.
  auto scaled = [&](int bits, int exp) { return std::ldexp(static_cast<double>(r.s(bits)), exp); };
  auto uscaled = [&](int bits, int exp) { return std::ldexp(static_cast<double>(r.u(bits)), exp); };
  e.svid = static_cast<uint8_t>(r.u(6));
  e.week = static_cast<uint16_t>(r.u(10));
  r.skip(4 + 2);  // accuracy, codes on L2
  e.idot_radps = scaled(14, -43) * kGpsPi;
  e.iode = static_cast<uint8_t>(r.u(8));
  e.toc_s = static_cast<double>(r.u(16)) * 16.0;
  e.af2_sps2 = scaled(8, -55);
  e.af1_sps = scaled(16, -43);
  e.af0_s = scaled(22, -31);
  e.iodc = static_cast<uint16_t>(r.u(10));
  e.crs = scaled(16, -5);
  e.delta_n_radps = scaled(16, -43) * kGpsPi;
  // Angles arrive in semicircles: a raw 2^30 is 0.5, which times pi is a quarter turn.
  e.m0_rad = scaled(32, -31) * kGpsPi;
  e.cuc = scaled(16, -29);
  e.eccentricity = uscaled(32, -33);
  e.cus = scaled(16, -29);
  e.sqrt_a = uscaled(32, -19);
  e.toe_s = static_cast<double>(r.u(16)) * 16.0;
  e.cic = scaled(16, -29);
  e.omega0_rad = scaled(32, -31) * kGpsPi;
  e.cis = scaled(16, -29);
  e.i0_rad = scaled(32, -31) * kGpsPi;
  e.crc = scaled(16, -5);
  e.omega_rad = scaled(32, -31) * kGpsPi;
  e.omega_dot_radps = scaled(24, -43) * kGpsPi;
  e.tgd_s = scaled(8, -31);
  e.health = static_cast<uint8_t>(r.u(6));
  r.skip(1 + 1);  // L2 P data flag, fit interval
  // The six-bit satellite number can reach 63, beyond the 1..32 accepted here.
  if (r.overrun() || e.svid < 1 || e.svid > kGpsSatellites) return false;
  out = e;
  return true;
}

}  // namespace rx
