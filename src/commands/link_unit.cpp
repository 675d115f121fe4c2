// Link-unit commands.
#include "commands/handlers.h"

namespace rx {

uint16_t encode_scs(CommandSettings&, FrameWriter&) { return 0; }

}  // namespace rx
