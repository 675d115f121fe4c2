#pragma once
// What a command asks the model's owner to apply at once, before the receiver answers:
// the few places where the screen and the logs show the requested state until the answer
// arrives and overwrites it. Commands never write the model themselves; the console
// applies the request right after the handler has run.
#include <cstdint>
#include <optional>

#include "model/model.h"

namespace rx {

struct ModelRequest {
  // `scs`: the position pages and the event log use the system just requested.
  std::optional<uint8_t> coordinate_system;
  // The beacon directory request: the directory fills again from its answers.
  bool restart_beacon_directory = false;
};

inline void apply_model_request(const ModelRequest& request, Model& model) {
  if (request.coordinate_system) model.link_unit.coordinate_system = *request.coordinate_system;
  if (request.restart_beacon_directory) model.beacon_directory.entry_count = 0;
}

}  // namespace rx
