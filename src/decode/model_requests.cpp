#include "decode/model_requests.h"

namespace rx {

void apply_model_request(const ModelRequest& request, Model& model) {
  // The link unit's Rk answer overwrites this.
  if (request.coordinate_system) model.link_unit.coordinate_system = *request.coordinate_system;
  // The directory answers of Dd count up again from the first entry.
  if (request.restart_beacon_directory) model.beacon_directory.entry_count = 0;
}

}  // namespace rx
