#pragma once
// One-line answers in the response area: the receiver's parameter responses (Aa..AJ)
// and the leap second status (Bj). Each clears the response line first and writes its
// text behind "Response: ".
#include <cstdint>

#include "model/model.h"
#include "screen/screen.h"

namespace rx {

// The response line of parameter message `index` (msg::Aa..msg::AJ); other indices
// draw nothing.
void show_parameter_response(int16_t index, const Model& model, Screen& screen);
// "No leap second pending." and its companions.
void show_leap_second_line(const LeapSecondStatus& status, Screen& screen);

}  // namespace rx
