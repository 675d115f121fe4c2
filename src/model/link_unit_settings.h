#pragma once
// The operator's last values of the link-unit commands that no answer of the link unit
// carries back. Everything else the link-unit handlers parse goes straight into the
// link unit's state, which the matching answer then overwrites.
#include <cstdint>

namespace rx {

// The arguments of the last per-port command (`dip`, `cnfg`, `pop`, `sdop`, `srop`,
// `seop`, `saop`).
struct PortRequest {
  uint8_t port = 0;      // 0..3 for ports A..D
  uint8_t value_1 = 0;   // dip: format; cnfg: configuration byte; pop/sdop/srop: rate;
                         // seop/saop: mode
  uint8_t value_2 = 0;   // pop/sdop/srop: format
  uint16_t port_id = 0;  // dip: identifier of the sending unit
};

struct LinkUnitSettings {
  uint8_t lu_position_rate = 0;   // rate byte of the Rw request
  uint8_t user_message_mode = 0;  // 0..2
  uint8_t correction_option = 0;  // 0 or 1
  PortRequest port_request;
  // The `umpx` arguments asked for the query form; the Pc frame, built once the message
  // line has been typed, then carries it. Kept apart from query_only so that the line
  // typed in between cannot be taken for a query by anything else.
  bool user_message_query = false;
};

}  // namespace rx
