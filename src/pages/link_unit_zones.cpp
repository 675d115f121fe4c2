/*
 * Turns a zone lookup into a fixed-width field: a null result becomes UNKNOWN, longer names are
 * cut and shorter ones blank-filled, so a newly drawn name fully covers the previous one.
 */
#include <algorithm>
#include <cstring>

#include "model/state_plane_zones.h"
#include "pages/link_unit_pages.h"

namespace rx {

namespace {

constexpr int kZoneFieldWidth = 23;

}  // namespace

ZoneName zone_name(uint8_t system, uint8_t zone) {
  const char* known = state_plane_zone_name(system, zone);
  const char* name = known != nullptr ? known : "UNKNOWN";
  ZoneName result;
  std::fill_n(result.text.begin(), kZoneFieldWidth, ' ');
  const size_t length = std::min<size_t>(std::strlen(name), kZoneFieldWidth);
  std::copy_n(name, length, result.text.begin());
  result.text[kZoneFieldWidth] = '\0';
  return result;
}

}  // namespace rx
