#pragma once
// The model's side of a command's request: applied as an answer would be, so that the
// model keeps the decoders as its only writers.
#include "model/model.h"
#include "model/model_requests.h"

namespace rx {

void apply_model_request(const ModelRequest& request, Model& model);

}  // namespace rx
