#pragma once
// The link unit reports its angles as milliarcsecond counts; the pages show them as
// degrees, minutes and seconds with the sign apart.
#include <cstdint>

#include "commands/conversions.h"

namespace rx {

struct UnitAngle {
  bool negative;
  unsigned degrees;
  unsigned minutes;
  double seconds;
};

inline UnitAngle split_mas(int32_t mas) {
  uint16_t degrees = 0;
  uint8_t minutes = 0;
  double seconds = 0.0;
  const bool negative = mas_to_dms(static_cast<double>(mas), degrees, minutes, seconds);
  return {negative, degrees, minutes, seconds};
}

}  // namespace rx
