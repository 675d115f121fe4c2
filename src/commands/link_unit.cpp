// Link-unit commands.
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/handlers.h"
#include "commands/link_unit_handlers.h"

namespace rx {

namespace {

using args::OptionLetter;

constexpr OptionLetter kCoordinateSystem[] = {
    {'g', 0},  // geodetic
    {'m', 1},  // local, metres
    {'f', 2},  // local, feet
    {'u', 3},  // UTM
    {'s', 4},  // state plane NAD27
    {'e', 5},  // ECEF
    {'p', 6},  // state plane NAD83
};

}  // namespace

uint16_t encode_scs(CommandSettings& settings, FrameWriter& frame) {
  return args::encode_one_byte(settings, frame, "Rk", settings.coordinate_system, 0xFF);
}

uint16_t handle_scs(CommandContext& context) {
  CommandSettings& s = context.settings;
  // Exactly one argument: a surplus one is as wrong as a missing one.
  const std::optional<uint8_t> system = context.words.argument_count() == 1
                                            ? args::option(context.words, 1, kCoordinateSystem)
                                            : std::nullopt;
  if (system) {
    s.coordinate_system = *system;
    // The link unit's answer overwrites this; until it arrives, the event log works with
    // the system just requested.
    context.model.link_unit.coordinate_system = *system;
  } else {
    s.query_only = true;
  }
  return encode_scs(s, context.frame);
}

}  // namespace rx
