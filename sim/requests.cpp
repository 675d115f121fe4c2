/*
 * Builds one constant table that describes the two-letter requests a simulated receiver knows, and
 * finds a request's row by linear search. Small builder functions fill in the fields a group of
 * requests has in common, and wrappers such as link_unit() adjust a finished row, so a table line
 * shows little more than what differs. The index find_request() returns also selects the stored
 * payload of the same message in the settings code. The length, range and query form in a row are
 * applied there, not here.
 */
#include "sim/requests.h"

namespace rx::sim {
namespace {

using namespace std::string_view_literals;
using K = RequestKind;
using A = AnswerKind;
using O = OutputKind;

// The array reference takes exactly two letters and the terminator, so an identifier of another
// length does not compile. length counts the whole frame, seven bytes more than the payload. A
// first_max of 0xFF lets any first byte through.
constexpr RequestRow setting(const char (&id)[3], uint8_t length, AnswerKind answer,
                             uint8_t first_max = 0xFF, std::string_view query = {}) {
  return {{id[0], id[1]}, length, K::setting, answer, first_max, query, O::none, 0};
}
// query must hold length - 7 bytes, because is_query() compares the whole payload with it: "Ab" is
// 10 long and needs the three bytes of kFF3. With another count the query would never be
// recognised. It is tested before first_max, so FF sent to "Ag" asks for the value although 90 is
// the highest accepted.
constexpr RequestRow echo(const char (&id)[3], uint8_t length, std::string_view query,
                          uint8_t first_max = 0xFF) {
  return setting(id, length, A::echo, first_max, query);
}
// The default length of 8 leaves one payload byte. "Td" spells out channels as 0 only to reach the
// length parameter: 10, so three payload bytes.
constexpr RequestRow output(const char (&id)[3], OutputKind kind, uint8_t channels = 0,
                            uint8_t length = 8, Repeat repeat = Repeat::periodic) {
  return {{id[0], id[1]}, length, K::output, A::none, 0xFF, {}, kind, channels, repeat};
}
constexpr RequestRow one_shot(const char (&id)[3], OutputKind kind, uint8_t length = 8) {
  return output(id, kind, 0, length, Repeat::one_shot);
}
// Works on a copy, so "Fa" and "Fd" repeat the length and answer of "Ca" and "Cd"; besides the
// identifier, channels alone tells each pair apart.
constexpr RequestRow eight_channel(RequestRow row) {
  row.channels = 8;
  return row;
}
// Goes around a finished row of any kind, since the flag is independent of how the request is
// answered.
constexpr RequestRow link_unit(RequestRow row) {
  row.link_unit = true;
  return row;
}
// The library kind keeps these requests out of apply_setting(), which returns at once for kinds
// other than setting.
constexpr RequestRow library(const char (&id)[3], uint8_t length, AnswerKind answer) {
  return {{id[0], id[1]}, length, K::library, answer, 0xFF, {}, O::none, 0};
}

constexpr std::string_view kFF = "\xFF"sv;
constexpr std::string_view kFF2 = "\xFF\xFF"sv;
constexpr std::string_view kFF3 = "\xFF\xFF\xFF"sv;
constexpr std::string_view kFF4 = "\xFF\xFF\xFF\xFF"sv;
constexpr std::string_view kFF5 = "\xFF\xFF\xFF\xFF\xFF"sv;
constexpr std::string_view kFF8 = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv;
constexpr std::string_view kFF11 = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv;
// The sv suffix keeps the length at 1; built from a plain char pointer, the view would end at the
// zero byte and be empty. As the query of "RF" and "RG" it means that a payload of 00 asks for the
// value, so apply_setting() never stores 0 for them.
constexpr std::string_view k00 = "\x00"sv;

}  // namespace

// kRequestCount must follow the number of rows: too many do not compile, but with too few the tail
// is silently filled with rows whose identifier is two zero bytes.
const std::array<RequestRow, kRequestCount> kRequestTable = {{
    setting("Aa", 10, A::time),
    echo("Ab", 10, kFF3),
    setting("Ac", 11, A::date),
    setting("Ad", 11, A::latitude),
    setting("Ae", 11, A::longitude),
    setting("Af", 12, A::height),
    echo("Ag", 8, kFF, 90),
    echo("Ah", 8, kFF, 2),
    setting("Ai", 9, A::manual_select),
    echo("Aj", 8, kFF, 4),
    echo("Ak", 9, kFF2),
    echo("Al", 9, kFF2),
    setting("Am", 12, A::ignore_mask),
    echo("An", 8, kFF, 1),
    setting("Ao", 8, A::datum_number, 51),
    setting("Ap", 25, A::user_datum, 51),
    echo("Aq", 8, kFF, 1),
    echo("Ar", 8, kFF, 1),
    echo("As", 20, "\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF"sv),
    echo("At", 8, kFF, 1),
    echo("Au", 12, "\x7F\xFF\xFF\xFF\xFF"sv),
    echo("Av", 8, kFF, 1),
    echo("Aw", 8, kFF, 1),
    echo("Ax", 9, kFF2),
    echo("Ay", 11, kFF4),
    echo("Az", 11, kFF4),
    echo("AA", 8, kFF, 1),
    echo("AB", 8, kFF, 4),
    echo("AC", 9, kFF2),
    echo("AD", 9, kFF2),
    echo("AE", 8, kFF, 1),
    echo("AF", 9, kFF2),
    echo("AG", 8, kFF, 1),
    echo("AH", 8, kFF, 2),
    echo("AI", 9, kFF2),
    echo("AJ", 8, kFF),
    echo("Rk", 8, kFF, 6),
    output("Ba", O::position, 6),
    output("Bb", O::visibility),
    output("Bc", O::dop_table, 6),
    output("Bd", O::almanac_status),
    one_shot("Be", O::almanac),
    output("Bg", O::range, 6),
    output("Bh", O::corrections),
    one_shot("Bi", O::ephemeris),
    output("Bj", O::leap_second),
    output("Bk", O::extended, 6),
    output("Bz", O::display),
    output("Ea", O::position, 8),
    output("Ec", O::dop_table, 8),
    output("Eg", O::range, 8),
    output("Ek", O::extended, 8),
    setting("Ca", 7, A::self_test),
    eight_channel(setting("Fa", 7, A::self_test)),
    setting("Cb", 33, A::input_echo),
    setting("Cc", 80, A::input_echo),
    setting("Cd", 27, A::alert_planning),
    eight_channel(setting("Fd", 27, A::alert_planning)),
    setting("Ce", 52, A::input_echo),
    setting("Cf", 7, A::defaults),
    echo("Cg", 8, kFF, 1),
    setting("Ci", 8, A::none),  // the input/output format: taken, never answered
    setting("Cj", 7, A::identification),
    output("Da", O::beacon_status),
    one_shot("Dc", O::beacon_command, 11),
    echo("Ta", 12, kFF5),
    setting("Tb", 11, A::satellite_offset),
    output("Tc", O::channel_logic1),
    output("Td", O::channel_logic2, 0, 10),
    library("Wa", 42, A::waypoint),
    library("Wb", 7, A::all_waypoints),
    library("Wc", 35, A::leg),
    library("Wd", 21, A::delete_waypoint),
    library("We", 7, A::delete_all_waypoints),
    library("Wf", 35, A::add_to_route),
    library("Wg", 50, A::insert_in_route),
    library("Wh", 35, A::remove_from_route),
    library("Wi", 21, A::route),
    library("Wj", 7, A::all_routes),
    library("Wk", 21, A::delete_route),
    library("Wl", 7, A::delete_all_routes),
    library("Wx", 7, A::library_status),
    output("Wy", O::full_navigation),
    output("Wz", O::navigation),
    link_unit(setting("Pa", 9, A::station_position)),
    link_unit(setting("Pb", 9, A::station_extended)),
    link_unit(setting("Pc", 50, A::input_echo)),
    link_unit(setting("Pd", 11, A::input_echo)),
    link_unit(setting("Pe", 9, A::mailbox)),
    link_unit(echo("Ra", 9, kFF2)),
    link_unit(echo("Rb", 8, kFF, 1)),
    link_unit(echo("Rc", 9, kFF2, 2)),
    link_unit(setting("Rd", 11, A::port_table)),
    link_unit(setting("Re", 8, A::link_corrections, 1)),
    link_unit(setting("Rf", 7, A::version)),
    link_unit(echo("Rg", 8, kFF, 1)),
    link_unit(setting("Rh", 9, A::port_table)),
    link_unit(echo("Ri", 9, kFF2)),
    link_unit(setting("Rj", 9, A::merge_echo, 1)),
    link_unit(echo("Rl", 19, "\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF"sv)),
    link_unit(echo("Rm", 8, kFF, 2)),
    link_unit(setting("Rn", 7, A::event_report)),
    link_unit(echo("Ro", 18, kFF11, 4)),
    link_unit(setting("Rp", 19, A::control_output)),
    link_unit(setting("Rq", 10, A::port_table)),
    link_unit(echo("Rr", 8, "\x80"sv)),
    link_unit(setting("Rs", 10, A::port_table)),
    link_unit(setting("Rt", 10, A::port_table)),
    link_unit(setting("Ru", 9, A::port_table)),
    link_unit(setting("Rv", 9, A::port_table)),
    link_unit(output("Rw", O::unit_position)),
    link_unit(one_shot("Rx", O::unit_short, 7)),
    link_unit(one_shot("Ry", O::unit_extended, 7)),
    link_unit(setting("Rz", 7, A::acknowledge)),
    link_unit(setting("RB", 47, A::mail)),
    link_unit(echo("RC", 8, kFF, 1)),
    link_unit(echo("RD", 8, kFF, 60)),
    link_unit(echo("RE", 8, kFF, 132)),
    link_unit(echo("RF", 8, k00)),
    link_unit(echo("RG", 8, k00)),
    link_unit(echo("RH", 15, kFF8)),
    link_unit(echo("RI", 8, kFF, 1)),
    {{'T', 's'}, 7, K::probe},
}};

// Bytes are compared exactly, so "Ab" and "AB" are different messages, and the first match wins if
// an identifier is listed twice. Check for -1 before using the result as an index.
int find_request(uint8_t first, uint8_t second) {
  for (int i = 0; i < kRequestCount; ++i) {
    if (static_cast<uint8_t>(kRequestTable[i].id[0]) == first &&
        static_cast<uint8_t>(kRequestTable[i].id[1]) == second) {
      return i;
    }
  }
  return -1;
}

}  // namespace rx::sim
