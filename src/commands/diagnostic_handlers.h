#pragma once
// Handlers of the data input, self-test and alert keywords (commands/data_input.cpp) and
// of the beacon, oscillator and channel-logic keywords (commands/beacon_commands.cpp).
// Each returns the length of the frame it built, or 0 when nothing is to be sent.
#include <cstdint>

#include "commands/command_context.h"

namespace rx {

// Messages without payload: Ca, Fa, Cf, Cj. Arguments are ignored.
uint16_t handle_selftest(CommandContext& context);
uint16_t handle_selftest8(CommandContext& context);
uint16_t handle_default(CommandContext& context);
uint16_t handle_id(CommandContext& context);

// Data loading (Cb, Cc, Ce) and alert planning (Cd, Fd): silent on a short argument list.
uint16_t handle_almin(CommandContext& context);
uint16_t handle_ephin(CommandContext& context);
uint16_t handle_corin(CommandContext& context);
uint16_t handle_alert(CommandContext& context);
uint16_t handle_alert8(CommandContext& context);

// Receiver mode (Cg, query form FF) and input/output format (Ci, no query form).
uint16_t handle_mode(CommandContext& context);
uint16_t handle_ioformat(CommandContext& context);

// Beacon status request (Da) and beacon command (Dc).
uint16_t handle_bcnstat(CommandContext& context);
uint16_t handle_bcncmd(CommandContext& context);

// Oscillator test (Ta), satellite offset test (Tb), channel control logic (Tc, Td).
uint16_t handle_dcxo(CommandContext& context);
uint16_t handle_satoff(CommandContext& context);
uint16_t handle_cclogic1(CommandContext& context);
uint16_t handle_cclogic2(CommandContext& context);

}  // namespace rx
