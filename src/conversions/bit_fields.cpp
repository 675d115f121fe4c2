#include "conversions/bit_fields.h"

#include <array>
#include <bit>

namespace rx {
namespace {

constexpr std::array<uint32_t, 256> make_crc24q_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 16;
    for (int b = 0; b < 8; ++b) {
      crc <<= 1;
      if (crc & 0x1000000u) crc ^= 0x1864CFBu;
    }
    table[i] = crc & 0xFFFFFFu;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrc24qTable = make_crc24q_table();

// Each parity bit is the sum of the bits the mask names (D29* or D30* and data bits).
constexpr std::array<uint32_t, 6> kParityMasks = {0xBB1F3480u, 0x5D8F9A40u, 0xAEC7CD00u,
                                                  0x5763E680u, 0x6BB1F340u, 0x8B7A89C0u};

}  // namespace

uint32_t crc24q(std::span<const uint8_t> bytes) {
  uint32_t crc = 0;
  for (uint8_t b : bytes) crc = ((crc << 8) & 0xFFFFFFu) ^ kCrc24qTable[((crc >> 16) ^ b) & 0xFFu];
  return crc;
}

uint32_t word_parity(uint32_t word) {
  uint32_t parity = 0;
  for (uint32_t mask : kParityMasks)
    parity = (parity << 1) | (static_cast<uint32_t>(std::popcount(word & mask)) & 1u);
  return parity;
}

}  // namespace rx
