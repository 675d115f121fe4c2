/*
 * Turns physical values into the integers that message fields carry, rounding and, in the 16-bit
 * helpers, saturating at the field's limits. Signed results come back as unsigned bit patterns,
 * ready for FrameWriter.
 */
#pragma once
// Field encodings that the simulator's message builders share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/messages.h"

namespace rx::sim {

inline uint16_t tenths_u16(double value) {
  return static_cast<uint16_t>(std::clamp(std::lround(value * 10.0), 0L, 65535L));
}
inline uint16_t tenths_s16(double value) {
  // Going through int16_t keeps the two's complement pattern: -1.5 becomes -15 and is sent as
  // 0xFFF1.
  return static_cast<uint16_t>(
      static_cast<int16_t>(std::clamp(std::lround(value * 10.0), -32768L, 32767L)));
}
inline uint32_t centimetres(double metres) {
  return static_cast<uint32_t>(scale_round(metres, 0.01));
}
inline uint32_t milliarcseconds(double radians) {
  return static_cast<uint32_t>(radians_to_mas(radians));
}

// Whole seconds and nanoseconds of a non-negative time.
inline void put_seconds(FrameWriter& w, double seconds, int whole_bytes) {
  const double whole = std::floor(seconds);
  // The cap keeps the nanoseconds below a full second, which would belong in the whole part.
  const double ns = std::min((seconds - whole) * 1e9, 999999999.0);
  w.put_be(static_cast<uint32_t>(whole), whole_bytes);
  w.put_be(static_cast<uint32_t>(ns), 4);
}

inline uint8_t signal_strength(const SkySatellite& s) {
  return static_cast<uint8_t>(32 + s.elevation_deg / 4);
}

inline uint8_t ure_index(const TrackedChannel& ch) {
  if (ch.svid == 0) return kUreNoValue;
  const double el = ch.satellite.elevation_deg;
  // The limits are exclusive, so exactly 60 degrees gives 3, not 2; lower satellites get a higher
  // index.
  return el > 60 ? 2 : el > 30 ? 3 : el > 15 ? 5 : 7;
}

// A value rounded into a signed 16-bit field, saturated.
inline uint16_t s16_of(double value) {
  return static_cast<uint16_t>(
      static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
}

}  // namespace rx::sim
