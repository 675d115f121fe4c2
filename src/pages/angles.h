#pragma once
// Angles as the pages show them: degrees, minutes and seconds of the nearest
// milliarcsecond, with the sign apart.
#include <cstdint>

#include "commands/conversions.h"

namespace rx {

struct Dms {
  bool negative;
  unsigned degrees;
  unsigned minutes;
  double seconds;
};

inline Dms to_dms(double radians) {
  uint16_t degrees = 0;
  uint8_t minutes = 0;
  double seconds = 0.0;
  const bool negative = mas_to_dms(radians_to_mas(radians), degrees, minutes, seconds);
  return {negative, degrees, minutes, seconds};
}

}  // namespace rx
