#pragma once
// The receiver's text output mode: a GGA position sentence every second, left for the
// binary protocol when the console sends the switch sentence.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sim/navigation.h"

namespace rx::sim {

inline constexpr std::string_view kSwitchSentence = "$PDVXG,FOR,0\r\n";

// Exclusive-or of the characters between "$" and "*".
uint8_t nmea_checksum(std::string_view body);

// "$GPGGA,...*hh\r\n" for the epoch (UTC); returns its length, 0 if `out` is too small.
size_t build_gga(const Epoch& epoch, std::span<char> out);

// Recognises the switch sentence anywhere in a byte stream.
struct SentenceMatcher {
  size_t matched = 0;
};
// True when this byte completes the switch sentence.
bool match_switch_sentence(SentenceMatcher& matcher, uint8_t byte);

}  // namespace rx::sim
