#pragma once
// Which of its two forms a settable message goes out in: the operator's values, or the
// query that asks the receiver for the values in force (the same identifier, with the
// payload filled by the message's query bytes). The handler chooses it from the line it
// read and hands it to the encoder, so nothing of one command's choice outlives it.
#include <cstdint>

namespace rx {

enum class Form : uint8_t { setting, query };

// The setting form when the line gave the values (and the handler stored them).
constexpr Form query_unless(bool stored) {
  return stored ? Form::setting : Form::query;
}

}  // namespace rx
