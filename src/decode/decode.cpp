#include "decode/decode.h"

namespace rx {

void decode_message(int16_t, std::span<const uint8_t>, Model&, const DecodeOptions&) {}

}  // namespace rx
