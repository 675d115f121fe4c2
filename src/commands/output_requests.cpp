// Output request commands.
#include "commands/handlers.h"

namespace rx {

uint16_t handle_pos(CommandContext&) { return 0; }
uint16_t handle_vis(CommandContext&) { return 0; }
uint16_t handle_dop(CommandContext&) { return 0; }
uint16_t handle_alm(CommandContext&) { return 0; }
uint16_t handle_almout(CommandContext&) { return 0; }
uint16_t handle_ephout(CommandContext&) { return 0; }
uint16_t handle_rng(CommandContext&) { return 0; }
uint16_t handle_corout(CommandContext&) { return 0; }
uint16_t handle_leapsec(CommandContext&) { return 0; }
uint16_t handle_ext(CommandContext&) { return 0; }
uint16_t handle_ps8(CommandContext&) { return 0; }
uint16_t handle_dp8(CommandContext&) { return 0; }
uint16_t handle_rg8(CommandContext&) { return 0; }
uint16_t handle_et8(CommandContext&) { return 0; }

uint16_t encode_dsp(CommandSettings&, FrameWriter&, uint8_t) { return 0; }

}  // namespace rx
