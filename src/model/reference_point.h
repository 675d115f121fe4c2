#pragma once
// The operator's reference point, from which the local offsets of a position are
// measured.
namespace rx {

struct ReferencePoint {
  double ref_latitude = 0.0;   // radians
  double ref_longitude = 0.0;  // radians
  double ref_height = 0.0;     // metres
  bool operator==(const ReferencePoint&) const = default;
};

}  // namespace rx
