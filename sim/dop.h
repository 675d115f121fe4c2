#pragma once
// Dilution of precision from the satellite geometry.
#include <array>
#include <span>

#include "sim/geometry.h"

namespace rx::sim {

struct Dops {
  bool valid = false;  // false with fewer than four satellites or a degenerate geometry
  double gdop = 0.0;
  double pdop = 0.0;
  double hdop = 0.0;
  double vdop = 0.0;
  double tdop = 0.0;
  // Distinct elements of the 4 x 4 covariance (A-inverse) matrix, axes east, north, up,
  // clock: a11, a12, a13, a14, a22, a23, a24, a33, a34, a44.
  std::array<double, 10> a_inv{};
};

// From unit line-of-sight vectors in the local frame (x east, y north, z up): the
// inverse of HᵀH, H having one row (-los, 1) per satellite.
Dops dops_from_geometry(std::span<const Vec3> lines_of_sight);

}  // namespace rx::sim
