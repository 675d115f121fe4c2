#pragma once
// The messages the simulated receiver understands: every setting and query of the A
// family, the coordinate-system request, the output requests and the binary probe,
// with the total length each arrives with. One row per message.
#include <array>
#include <cstdint>
#include <string_view>

namespace rx::sim {

enum class RequestKind : uint8_t { setting, output, probe };

// How a setting is answered.
enum class AnswerKind : uint8_t {
  none,
  echo,           // the stored payload, same length as the request
  time,           // Aa: the receiver's clock
  date,           // Ac
  latitude,       // Ad: the current position
  longitude,      // Ae
  height,         // Af: GPS and mean-sea-level heights (the answer is longer than the request)
  manual_select,  // Ai: channel and its SVID
  ignore_mask,    // Am
  datum_number,   // Ao: the number of the datum in force
  user_datum,     // Ap: the whole datum in force
};

enum class OutputKind : uint8_t {
  none,  // understood, but nothing is sent for it
  position,
  visibility,
  dop_table,
  range,
  corrections,
  extended,
  leap_second,
};

inline constexpr int kMaxSettingPayload = 18;  // Ap

struct RequestRow {
  char id[2];
  uint8_t length;  // total frame length of the request
  RequestKind kind;
  AnswerKind answer = AnswerKind::none;
  uint8_t first_max = 0xFF;     // echo settings: highest value accepted in payload byte 0
  std::string_view query = {};  // echo settings: the payload of the query form
  OutputKind output = OutputKind::none;
  uint8_t channels = 0;  // output requests: channel blocks of the answer (6 or 8), else 0
};

inline constexpr int kRequestCount = 53;
extern const std::array<RequestRow, kRequestCount> kRequestTable;

// Row of an identifier (case-sensitive), or -1 when the receiver does not know it.
int find_request(uint8_t first, uint8_t second);
inline int find_request(const char* id) {
  return find_request(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
}

}  // namespace rx::sim
