#pragma once
// The errors of the simulated sky that a differential station sees as well as the
// receiver near it: per satellite, a few metres that drift over minutes (what the
// atmosphere and the orbits leave in a pseudorange), plus a little noise of each
// receiver's own that no correction removes.
#include <cmath>
#include <cstdint>

#include "sim/geometry.h"

namespace rx::sim {

// Metres, shared by everyone near the track at a time (Unix seconds).
inline double ranging_error_m(int svid, double unix_s) {
  return 8.0 * std::sin(2 * kPi * unix_s / 900.0 + svid * 0.9) + 6.0 * std::cos(svid * 1.7) +
         3.0 * std::sin(2 * kPi * unix_s / 317.0 + svid * 2.3);
}

// A receiver's own measurement noise: about `amplitude_m` / 1.7 rms, the same for the
// same satellite, whole second and receiver.
inline double measurement_noise_m(int svid, double unix_s, uint32_t receiver, double amplitude_m) {
  uint32_t h = static_cast<uint32_t>(static_cast<int64_t>(std::floor(unix_s))) * 2654435761u ^
               static_cast<uint32_t>(svid) * 40503u ^ receiver * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return amplitude_m * (static_cast<double>(h % 20001u) / 10000.0 - 1.0);
}

}  // namespace rx::sim
