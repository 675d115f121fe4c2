#pragma once
// The NTRIP caster's source table in the right pane: each stream's mountpoint, format,
// position and distance from the receiver.
#include <vector>

#include "model/model.h"
#include "platform/ntrip_client.h"
#include "screen/screen.h"

namespace rx {

void draw_source_table(const std::vector<NtripSource>& sources, const PositionStatus& position,
                       Screen& screen);

}  // namespace rx
