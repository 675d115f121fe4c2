#pragma once
// Records of the almanac and ephemeris messages. The console keeps the receiver's
// almanac pages and ephemerides as raw bytes, for display and for the hexadecimal logs;
// it does not interpret the orbital parameters.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

inline constexpr size_t kAlmanacSvids = 32;    // SVIDs 1..32 in an almanac
inline constexpr size_t kDataWordBytes = 3;    // one 24-bit data word, wire order
inline constexpr size_t kSubframeWords = 8;    // data words of one almanac page
inline constexpr size_t kEphemerisWords = 24;  // data words of one ephemeris
inline constexpr size_t kEphemerisSlots = 38;  // ephemeris blocks, SVID 0..37
inline constexpr size_t kEphemerisBlockBytes = kEphemerisWords * kDataWordBytes;  // 72

using DataWord = std::array<uint8_t, kDataWordBytes>;
using EphemerisBlock = std::array<uint8_t, kEphemerisBlockBytes>;

// One almanac (the RAM or the EEPROM copy) as the receiver summarises it.
struct AlmanacSummary {
  uint8_t valid = 0;      // non-zero = an almanac is present
  uint8_t wna = 0;        // almanac week number modulo 256
  uint32_t toa = 0;       // time of almanac in units of 4096 s (an 8-bit wire value)
  uint8_t sat_count = 0;  // satellites in the almanac
  // Indexed by SVID 1..32: 1 = the SVID is in the almanac. Entry 0 stays 0.
  std::array<uint8_t, kAlmanacSvids + 1> in_almanac{};
  bool operator==(const AlmanacSummary&) const = default;
};

struct AlmanacStatus {
  AlmanacSummary ram;
  AlmanacSummary eeprom;
  bool operator==(const AlmanacStatus&) const = default;
};

// The latest almanac subframe page (Cb); Ch renews only its subframe and page number.
struct SubframeRecord {
  uint8_t subframe = 0;
  uint8_t page = 0;
  std::array<DataWord, kSubframeWords> words{};  // first word first
  bool operator==(const SubframeRecord&) const = default;
};

// Every ephemeris received, one block per SVID; a block stays until a newer ephemeris
// of the same SVID replaces it.
struct EphemerisStore {
  uint8_t current_svid = 0;                                 // SVID of the latest ephemeris message
  std::array<EphemerisBlock, kEphemerisSlots> ephemeris{};  // 24 data words each
  bool operator==(const EphemerisStore&) const = default;
};

}  // namespace rx
