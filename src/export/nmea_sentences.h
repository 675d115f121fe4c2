#pragma once
// NMEA 0183 sentences of the receiver's latest position, for programs that read NMEA
// (chart plotters, trackers, GIS): GGA, RMC, GSA, GSV, VTG and ZDA with talker GP,
// checksums and CR LF, made from the model once per position message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/model.h"

namespace rx {

// One position's sentences, written into a buffer of fixed size (no allocation).
struct NmeaSentences {
  // GGA, RMC, GSA, VTG, ZDA at 82 characters at most, and up to three GSV.
  std::array<char, 8 * 84> text{};
  size_t length = 0;
  uint8_t count = 0;
  std::string_view view() const { return {text.data(), length}; }
};

// The sentences of the position that the model holds (the last Ba or Ea): the time and
// date of the message as UTC once the receiver's GMT correction is taken off; latitude
// and longitude with the minutes to 5 decimals; fix quality 1, 2 for differential, 6
// for a propagated position, 0 and empty position fields without a 2-D or 3-D fix;
// satellites used from the channels; the DOPs of the latest extended solution, or the
// position message's own DOP before one has come; the satellites in view from the
// latest visible list (those above the horizon with an SVID). Returns false, writing
// nothing, when the message's date and time name no time that exists.
bool nmea_sentences(const Model& model, NmeaSentences& out);

// The time of the position message the model holds, as UTC: its date and time less the
// receiver's GMT correction when the receiver has answered one; nothing when the fields
// name no time that exists. The sentences and the machine's time samples both take it.
struct PositionUtc {
  int64_t unix_seconds = 0;  // whole seconds since 1970
  uint32_t nanoseconds = 0;  // the fraction of the message's second
};
std::optional<PositionUtc> position_utc(const Model& model);

// "*HH\r\n" of a sentence body "$...": the exclusive or of the characters between "$"
// and "*", in two upper-case hex digits.
uint8_t nmea_checksum(std::string_view body);

}  // namespace rx
