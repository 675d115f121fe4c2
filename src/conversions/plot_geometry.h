#pragma once
// Geometry of the pictures (sky plot, track, reports): the polar projection of azimuth
// and elevation, round scales and the circular error radii of a scatter. Pure
// functions. Metres east and north of a point come from the local frame of
// conversions/geodesy.h.
#include <span>

namespace rx {

struct EastNorth {
  double east = 0.0;   // metres
  double north = 0.0;  // metres
};

// A point of the sky in the unit disc: x east, y north, the zenith at the centre and
// the horizon on the unit circle, the distance from the centre linear in the zenith
// angle. Degrees; elevations below the horizon fall outside the circle.
struct DiscPoint {
  double x = 0.0;
  double y = 0.0;
};
DiscPoint sky_disc_point(double azimuth_degrees, double elevation_degrees);

// The smallest of 1, 2 and 5 times a power of ten that is at least `at_least`, and at
// least `smallest` (a positive round number itself).
double round_scale(double at_least, double smallest);

// The radii holding 50% and 95% of a scatter's points, from their distances to its
// centre (nearest rank: the smallest distance that at least that share of the points
// does not exceed). Reorders `distances`; zero for an empty scatter.
struct CircularErrors {
  double cep50 = 0.0;
  double cep95 = 0.0;
};
CircularErrors circular_errors(std::span<double> distances);

}  // namespace rx
