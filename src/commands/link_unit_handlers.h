#pragma once
// Handlers of the link-unit keywords, beside those declared in commands/handlers.h.
#include <cstdint>

#include "commands/command_context.h"

namespace rx {

// `scs`: the link unit's coordinate system (Rk).
uint16_t handle_scs(CommandContext& context);

}  // namespace rx
