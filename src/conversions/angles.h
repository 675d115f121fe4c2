#pragma once
// Angles as the pages show them: degrees, minutes and seconds, with the sign apart.
#include <cstdint>

#include "conversions/conversions.h"

namespace rx {

struct Dms {
  bool negative;
  unsigned degrees;
  unsigned minutes;
  double seconds;
};

// A count of milliarcseconds, as the receiver and the link unit send angles.
inline Dms split_mas(int32_t mas) {
  uint16_t degrees = 0;
  uint8_t minutes = 0;
  double seconds = 0.0;
  const bool negative = mas_to_dms(static_cast<double>(mas), degrees, minutes, seconds);
  return {negative, degrees, minutes, seconds};
}

// An angle in radians, by its nearest milliarcsecond.
inline Dms to_dms(double radians) {
  return split_mas(radians_to_mas(radians));
}

}  // namespace rx
