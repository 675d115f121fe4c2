#pragma once
// The last position fixes, oldest overwritten first: what the track page and the
// reports draw. Written by the position decoders only, one fix per solution message.
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/reference_point.h"

namespace rx {

struct Fix {
  double latitude = 0.0;   // radians, north positive
  double longitude = 0.0;  // radians, east positive
  double height = 0.0;     // metres above the ellipsoid
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  uint8_t hour = 0, minutes = 0;
  double seconds = 0.0;  // with the fraction
  double dop = 0.0;      // plain number; 0 when the message carries none
  uint8_t tracked = 0;   // satellites tracked; 0 when the message carries none
  int16_t message = 0;   // message index of the solution (Ba, Ea, Rn)
  bool operator==(const Fix&) const = default;
};

struct FixHistory {
  static constexpr size_t kCapacity = 500;

  std::array<Fix, kCapacity> ring{};
  uint16_t next = 0;   // slot of the next fix
  uint16_t count = 0;  // fixes held, up to kCapacity
  // Fixes stored since start (it wraps): a reader that remembers it can tell whether
  // a new fix has come.
  uint32_t stored = 0;
  // The operator's reference point when the newest fix was stored.
  ReferencePoint reference;

  void add(const Fix& fix) {
    ring[next] = fix;
    next = static_cast<uint16_t>(next + 1 == kCapacity ? 0 : next + 1);
    if (count < kCapacity) ++count;
    ++stored;
  }
  // The i-th fix held, 0 the oldest; i below count.
  const Fix& at(size_t i) const {
    const size_t oldest = count < kCapacity ? 0 : next;
    return ring[(oldest + i) % kCapacity];
  }
  const Fix& newest() const { return at(count - 1u); }
  bool operator==(const FixHistory&) const = default;
};

// The reference point counts as set when it is not the zero of a fresh start.
inline bool reference_is_set(const ReferencePoint& point) {
  return point.ref_latitude != 0.0 || point.ref_longitude != 0.0 || point.ref_height != 0.0;
}

}  // namespace rx
