// Satellite selection, DOP and integrity commands.
#include "commands/handlers.h"

namespace rx {

uint16_t handle_mask(CommandContext&) { return 0; }
uint16_t handle_sm(CommandContext&) { return 0; }
uint16_t handle_ss(CommandContext&) { return 0; }
uint16_t handle_doptype(CommandContext&) { return 0; }
uint16_t handle_dophys(CommandContext&) { return 0; }
uint16_t handle_dopthr(CommandContext&) { return 0; }
uint16_t handle_dopmask(CommandContext&) { return 0; }
uint16_t handle_ignore(CommandContext&) { return 0; }
uint16_t handle_hr_mask(CommandContext&) { return 0; }
uint16_t handle_isolate(CommandContext&) { return 0; }
uint16_t handle_flight(CommandContext&) { return 0; }
uint16_t handle_limit(CommandContext&) { return 0; }

}  // namespace rx
