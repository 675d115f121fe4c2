#pragma once
// Records of the almanac and ephemeris messages.
#include <array>
#include <cstdint>

namespace rx {

struct AlmanacStatus {
  bool operator==(const AlmanacStatus&) const = default;
};
struct SubframeRecord {
  bool operator==(const SubframeRecord&) const = default;
};
struct EphemerisStore {
  bool operator==(const EphemerisStore&) const = default;
};

}  // namespace rx
