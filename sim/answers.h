#pragma once
// Answers to setting and query messages: the message of the same identifier carrying
// the value in force, at the length of the console's message table.
#include <cstdint>
#include <span>

#include "sim/navigation.h"
#include "sim/settings.h"

namespace rx::sim {

// The result word of the self-test: every check passed.
inline constexpr uint16_t kSelfTestPassed = 0x0000;
// Characters of the identification text (the payload of Cj).
inline constexpr int kIdentificationLength = 287;

// Builds the answer to the setting or query of a request row (after apply_setting) into
// `out`; returns the frame length, or 0 when the row has no answer.
uint16_t build_answer(const SettingsInForce& settings, int row, std::span<const uint8_t> payload,
                      const Epoch& epoch, std::span<uint8_t> out);

}  // namespace rx::sim
