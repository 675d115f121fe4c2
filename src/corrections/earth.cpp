/*
 * Gives the great-circle distance between two places by the haversine formula, which keeps its
 * precision for close places.
 */
#include "corrections/earth.h"

namespace rx {
namespace {

constexpr double kMeanRadius = 6371000.0;

}  // namespace

double surface_distance_m(double lat1_rad, double lon1_rad, double lat2_rad, double lon2_rad) {
  const double dlat = std::sin((lat2_rad - lat1_rad) / 2);
  const double dlon = std::sin((lon2_rad - lon1_rad) / 2);
  const double a = dlat * dlat + std::cos(lat1_rad) * std::cos(lat2_rad) * dlon * dlon;
  // Rounding could lift a past 1, where asin gives NaN.
  return 2.0 * kMeanRadius * std::asin(std::sqrt(std::fmin(1.0, a)));
}

}  // namespace rx
