/*
 * Sums the outer products of the rows (-los, 1) into a 4 x 4 normal matrix, inverts it and reads
 * the dilution figures off the inverse's diagonal. A failure at any stage returns the default
 * Dops, with valid false and zeros throughout.
 */
#include "sim/dop.h"

#include <cmath>
#include <utility>

namespace rx::sim {
namespace {

using Matrix4 = std::array<std::array<double, 4>, 4>;

// Gauss-Jordan elimination with partial pivoting; false when the matrix is singular.
bool invert(Matrix4 a, Matrix4& inverse) {
  Matrix4 b{};
  for (int i = 0; i < 4; ++i) b[i][i] = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    // After pivoting, the largest remaining entry of the column is this small only if the
    // directions do not separate the four unknowns; dividing by it would blow up.
    if (std::fabs(a[pivot][col]) < 1e-9) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    const double p = a[col][col];
    for (int k = 0; k < 4; ++k) {
      a[col][k] /= p;
      b[col][k] /= p;
    }
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      for (int k = 0; k < 4; ++k) {
        a[r][k] -= f * a[col][k];
        b[r][k] -= f * b[col][k];
      }
    }
  }
  inverse = b;
  return true;
}

}  // namespace

Dops dops_from_geometry(std::span<const Vec3> lines_of_sight) {
  Dops d;
  if (lines_of_sight.size() < 4) return d;
  Matrix4 normal{};
  for (const Vec3& los : lines_of_sight) {
    const std::array<double, 4> h{-los.x, -los.y, -los.z, 1.0};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) normal[i][j] += h[i] * h[j];
    }
  }
  Matrix4 q{};
  if (!invert(normal, q)) return d;
  if (q[0][0] < 0 || q[1][1] < 0 || q[2][2] < 0 || q[3][3] < 0) return d;
  d.valid = true;
  d.gdop = std::sqrt(q[0][0] + q[1][1] + q[2][2] + q[3][3]);
  d.pdop = std::sqrt(q[0][0] + q[1][1] + q[2][2]);
  d.hdop = std::sqrt(q[0][0] + q[1][1]);
  d.vdop = std::sqrt(q[2][2]);
  d.tdop = std::sqrt(q[3][3]);
  // The inverse of a symmetric matrix is symmetric, so the upper triangle, row by row, holds all
  // ten distinct elements.
  d.a_inv = {q[0][0], q[0][1], q[0][2], q[0][3], q[1][1],
             q[1][2], q[1][3], q[2][2], q[2][3], q[3][3]};
  return d;
}

}  // namespace rx::sim
