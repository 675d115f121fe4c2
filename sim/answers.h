#pragma once
// Answers to setting and query messages: the message of the same identifier carrying
// the value in force, at the length of the console's message table.
#include <cstdint>
#include <span>

#include "sim/navigation.h"
#include "sim/settings.h"

namespace rx::sim {

// Builds the answer to the setting or query of a request row (after apply_setting) into
// `out`; returns the frame length, or 0 when the row has no answer.
uint16_t build_answer(const SettingsInForce& settings, int row, std::span<const uint8_t> payload,
                      const Epoch& epoch, std::span<uint8_t> out);

}  // namespace rx::sim
