#pragma once
// Angles as the pages show them: degrees, minutes and seconds, with the sign apart.
#include <cstdint>
#include <cstdio>

#include "conversions/conversions.h"
#include "conversions/text_format.h"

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

// The one printer of an angle's magnitude; the sign or the hemisphere letter is the
// caller's, since every page places it differently.
enum class AngleStyle {
  colons,  // "47:30:00.000", degrees padded with blanks
  spaces,  // "47 30 00.000", degrees padded with zeros
};

struct AngleText {
  char text[24];
  const char* c_str() const { return text; }
};

// `degree_digits` is 2 for latitudes, 3 for longitudes.
inline AngleText angle_text(const Dms& angle, int degree_digits, AngleStyle style) {
  AngleText out{};
  format_text(out.text, sizeof out.text,
              style == AngleStyle::colons ? "%*u:%02u:%06.3f" : "%0*u %02u %06.3f", degree_digits,
              angle.degrees, angle.minutes, angle.seconds);
  return out;
}

}  // namespace rx
