#pragma once
// What a command asks to be shown at once, before the receiver answers: the few places
// where the screen and the logs show the requested state until the answer arrives and
// overwrites it. Commands never write the model themselves; the console hands the
// request to the decoders' side (decode/model_requests.h) right after the handler.
#include <cstdint>
#include <optional>

namespace rx {

struct ModelRequest {
  // `scs`: the position pages and the event log use the system just requested.
  std::optional<uint8_t> coordinate_system;
  // The beacon directory request: the directory fills again from its answers.
  bool restart_beacon_directory = false;
};

}  // namespace rx
