// Time, date and position commands.
#include "commands/handlers.h"

namespace rx {

uint16_t handle_time(CommandContext&) { return 0; }
uint16_t handle_gmt(CommandContext&) { return 0; }
uint16_t handle_date(CommandContext&) { return 0; }
uint16_t handle_lat(CommandContext&) { return 0; }
uint16_t handle_lon(CommandContext&) { return 0; }
uint16_t handle_hgt(CommandContext&) { return 0; }
uint16_t handle_php(CommandContext&) { return 0; }
uint16_t handle_ph(CommandContext&) { return 0; }
uint16_t handle_ahp(CommandContext&) { return 0; }
uint16_t handle_ah(CommandContext&) { return 0; }
uint16_t handle_utc(CommandContext&) { return 0; }
uint16_t handle_epoch(CommandContext&) { return 0; }
uint16_t handle_ppsoff(CommandContext&) { return 0; }
uint16_t handle_ppsdelay(CommandContext&) { return 0; }
uint16_t handle_datum(CommandContext&) { return 0; }
uint16_t handle_udatum(CommandContext&) { return 0; }
uint16_t handle_refpt(CommandContext&) { return 0; }

uint16_t encode_time(CommandSettings&, FrameWriter&) { return 0; }
uint16_t encode_date(CommandSettings&, FrameWriter&) { return 0; }
uint16_t encode_datum(CommandSettings&, FrameWriter&) { return 0; }

}  // namespace rx
