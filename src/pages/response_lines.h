#pragma once
// One-line answers in the response area: the receiver's parameter responses (Aa..AJ,
// the page:: functions of their rows in link/messages.def) and the leap second status
// (Bj). Each clears the response line first and writes its text behind "Response: ".
#include <cstdint>

#include "model/model.h"
#include "screen/response_writer.h"

namespace rx {

// "No leap second pending." and its companions, behind "Response: " of a response line
// begun.
void show_leap_second_line(const LeapSecondStatus& status, ResponseWriter& response);

}  // namespace rx
