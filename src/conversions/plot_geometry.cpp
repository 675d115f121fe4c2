#include "conversions/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rx {

namespace {

// The k-th smallest (1-based) of `values`, reordering them.
double kth_smallest(std::span<double> values, size_t k) {
  // k must lie in 1..size, which the clamp in nearest_rank ensures for a span that is not empty.
  auto nth = values.begin() + static_cast<std::ptrdiff_t>(k - 1);
  std::nth_element(values.begin(), nth, values.end());
  return *nth;
}

// Nearest rank of a share p of n points: ceil(p n), at least 1.
size_t nearest_rank(double share, size_t n) {
  // The 1e-9 keeps a product that rounding left just above a whole number from moving up a rank;
  // 0.95 of 10 points is 9.5, rank 10.
  const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(n) - 1e-9));
  return std::clamp<size_t>(rank, 1, n);
}

}  // namespace

DiscPoint sky_disc_point(double azimuth_degrees, double elevation_degrees) {
  const double r = (90.0 - elevation_degrees) / 90.0;
  const double azimuth = azimuth_degrees * std::numbers::pi / 180.0;
  return {r * std::sin(azimuth), r * std::cos(azimuth)};
}

double round_scale(double at_least, double smallest) {
  if (!(at_least > smallest)) return smallest;  // also a NaN
  // The logarithm needs a positive value, which holds because `smallest` is positive.
  double decade = std::pow(10.0, std::floor(std::log10(at_least)));
  for (;;) {
    for (double step : {1.0, 2.0, 5.0}) {
      // A little slack, so that 0.3 / 0.1 coming out as 3.0000000000000004 keeps 0.3's
      // own step instead of the next.
      if (step * decade >= at_least * (1.0 - 1e-12)) return step * decade;
    }
    // For 70 the steps 10, 20 and 50 all fall short, so the next decade gives 100.
    decade *= 10.0;
  }
}

CircularErrors circular_errors(std::span<double> distances) {
  const size_t n = distances.size();
  if (n == 0) return {};
  CircularErrors result;
  result.cep95 = kth_smallest(distances, nearest_rank(0.95, n));
  result.cep50 = kth_smallest(distances, nearest_rank(0.50, n));
  return result;
}

}  // namespace rx
