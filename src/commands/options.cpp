// Receiver option commands.
#include "commands/handlers.h"

namespace rx {

uint16_t handle_almhold(CommandContext&) { return 0; }
uint16_t handle_ion(CommandContext&) { return 0; }
uint16_t handle_fix(CommandContext&) { return 0; }
uint16_t handle_ephhold(CommandContext&) { return 0; }
uint16_t handle_aptype(CommandContext&) { return 0; }
uint16_t handle_corthr(CommandContext&) { return 0; }
uint16_t handle_align(CommandContext&) { return 0; }
uint16_t handle_dto(CommandContext&) { return 0; }

}  // namespace rx
