#pragma once
// The messages the simulated receiver understands: every setting and query of the A
// family, the output requests, the data loads, tests and alert planning of the C and F
// families, the beacon and channel-logic requests, the waypoint library's W family, the
// link unit's P and R families and the binary probe, with the total length each arrives
// with. One row per message.
#include <array>
#include <cstdint>
#include <string_view>

namespace rx::sim {

// A setting is answered by build_answer; a library request by the waypoint library.
enum class RequestKind : uint8_t { setting, output, library, probe };

// Outputs are sent once on request and then every `rate` seconds; one-shot outputs
// only once, whatever their payload says.
enum class Repeat : uint8_t { periodic, one_shot };

// How a setting is answered.
enum class AnswerKind : uint8_t {
  none,
  echo,              // the stored payload, same length as the request
  time,              // Aa: the receiver's clock
  date,              // Ac
  latitude,          // Ad: the current position
  longitude,         // Ae
  height,            // Af: GPS and mean-sea-level heights (the answer is longer than the request)
  manual_select,     // Ai: channel and its SVID
  ignore_mask,       // Am
  datum_number,      // Ao: the number of the datum in force
  user_datum,        // Ap: the whole datum in force
  self_test,         // Ca, Fa: the result word of the hardware checks
  defaults,          // Cf: every setting back to the factory's
  identification,    // Cj: the identification text
  input_echo,        // Cb, Cc, Ce, Pc, Pd: the data loaded or sent, sent back as received
  alert_planning,    // Cd, Fd: visible satellites and DOP table for a time and place
  satellite_offset,  // Tb: channel, SVID and the offset in force
  acknowledge,       // Rz: the identifier alone
  // The link unit's own answers.
  merge_echo,        // Rj: like echo, an FF byte keeps that byte in force
  port_table,        // Rd, Rh, Rq..Rv: one port set, all four ports answered
  control_output,    // Rp: the setting of the output asked for
  link_corrections,  // Re: the option stored, answered with the corrections in force
  version,           // Rf: software version
  mail,              // RB: the text is kept for the mailbox
  mailbox,           // Pe: the mail of a station
  station_position,  // Pa: short position report of a station
  station_extended,  // Pb: extended position report of a station
  event_report,      // Rn: time and position of the last event
  // Waypoint library requests (RequestKind::library).
  waypoint,              // Wa: define or show one waypoint
  all_waypoints,         // Wb: every waypoint as Wa
  leg,                   // Wc: the active leg
  delete_waypoint,       // Wd
  delete_all_waypoints,  // We
  add_to_route,          // Wf
  insert_in_route,       // Wg
  remove_from_route,     // Wh
  route,                 // Wi: one route with its waypoints
  all_routes,            // Wj: every route as Wi
  delete_route,          // Wk
  delete_all_routes,     // Wl
  library_status,        // Wx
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
  almanac_status,   // Bd
  almanac,          // Be: the acknowledgement, then one Cb page per satellite
  ephemeris,        // Bi: one Bf per tracked satellite
  display,          // Bz
  beacon_status,    // Da: answered with Db
  beacon_command,   // Dc: answered with Dd (several for the directory)
  channel_logic1,   // Tc
  channel_logic2,   // Td: the two channels of the request
  full_navigation,  // Wy: navigation data toward the active leg
  navigation,       // Wz: the short form
  unit_position,    // Rw: the link unit's position and channels
  unit_short,       // Rx
  unit_extended,    // Ry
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
  uint8_t channels = 0;  // channel blocks of the answer (6 or 8): an eight-channel message
  Repeat repeat = Repeat::periodic;  // output requests
  bool link_unit = false;            // only a link unit knows it
};

inline constexpr int kRequestCount = 123;
extern const std::array<RequestRow, kRequestCount> kRequestTable;

// Row of an identifier (case-sensitive), or -1 when the receiver does not know it.
int find_request(uint8_t first, uint8_t second);
inline int find_request(const char* id) {
  return find_request(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
}

}  // namespace rx::sim
