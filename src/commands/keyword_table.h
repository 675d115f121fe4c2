#pragma once
// The keyword table: the 130 command words of the receiver console in their fixed order,
// then the console's own later words (`pub`, `help`), one row each. A keyword's code is
// its position in the full table, so words added at the end leave the older codes as
// they are; the six-channel program leaves some out but keeps the codes. The `kw::`
// codes, the full table, the handler table and each program's subset all come from the
// rows of RX_KEYWORD_ROWS.
#include <array>
#include <cstdint>
#include <string_view>

namespace rx {

// The command group a keyword belongs to, in the order a help page lists them.
enum class KeywordFamily : uint8_t {
  time_position,    // time, date, position, holds, datum, reference point
  selection,        // satellite selection, DOP and integrity
  options,          // receiver options
  output_requests,  // requests for the receiver's output streams
  data_input,       // data loading, self-test, alert planning
  beacon_logic,     // beacon, oscillator and channel control logic
  link_unit,        // the link unit's P and R families
  navigation,       // waypoints, routes and navigation data
  local,            // commands the console carries out itself
};
inline constexpr int kKeywordFamilyCount = 9;
inline constexpr std::array<KeywordFamily, kKeywordFamilyCount> kKeywordFamilies = {
    KeywordFamily::time_position,   KeywordFamily::selection,  KeywordFamily::options,
    KeywordFamily::output_requests, KeywordFamily::data_input, KeywordFamily::beacon_logic,
    KeywordFamily::link_unit,       KeywordFamily::navigation, KeywordFamily::local,
};

// Which programs know a keyword: both, or only the full one (the six-channel program
// has no `com` and nothing that serves 8-channel receivers or its five later settings).
enum class KeywordEditions : uint8_t { both, full_only };

// One row per keyword: X(constant, word, handler, family, editions, arguments, help).
// `handler` is the function of commands/*handlers.h that builds the keyword's frame, or
// nullptr for the commands that the dispatcher carries out itself. `arguments` is the
// argument summary (UPPER CASE a value, a|b the letters accepted, (n) a group of n
// values, [ ] what may be left out, which then asks for the value in force) and `help`
// says what the keyword does and, in brackets, the identifier it sends. The word, its
// arguments and its help fit one 80-column line.
// clang-format off
#define RX_KEYWORD_ROWS(X) \
  X(kQuit, "quit", nullptr, local, both, "", "write the default data file and leave") \
  X(kCid, "cid", nullptr, local, both, "", "show the banner in the left pane") \
  X(kDos, "dos", nullptr, local, both, "", "run a shell; leaving it returns here") \
  X(kRecord, "record", nullptr, local, both, "WORD [w|a|c]", "record file: new, append or close") \
  X(kRun, "run", nullptr, local, both, \
    "FILE", "play .bin, feed .all frames, else run command lines") \
  X(kRefpt, "refpt", handle_refpt, time_position, both, \
    "[LAT(3) LON(3) HGT]", "set and show the reference point (no message)") \
  X(kPause, "pause", nullptr, local, both, "SEC", "hold the command file for SEC seconds") \
  X(kCom, "com", nullptr, local, full_only, "", "show the serial port in use") \
  X(kTime, "time", handle_time, time_position, both, "[H M S]", "receiver time (Aa)") \
  X(kGmt, "gmt", handle_gmt, time_position, both, "[H M]", "GMT offset (Ab)") \
  X(kDate, "date", handle_date, time_position, both, "[MON DAY YEAR]", "receiver date (Ac)") \
  X(kLat, "lat", handle_lat, time_position, both, "[DEG MIN SEC]", "initial latitude (Ad)") \
  X(kLon, "lon", handle_lon, time_position, both, "[DEG MIN SEC]", "initial longitude (Ae)") \
  X(kHgt, "hgt", handle_hgt, time_position, both, \
    "[M g|m]", "initial height, GPS or mean sea level (Af)") \
  X(kMask, "mask", handle_mask, selection, both, "[DEG]", "satellite elevation mask angle (Ag)") \
  X(kSm, "sm", handle_sm, selection, both, \
    "[a|m|h]", "satellite selection: auto, manual, highest (Ah)") \
  X(kSs, "ss", handle_ss, selection, both, "[CH [SVID]]", "manual satellite of channel 1..8 (Ai)") \
  X(kDoptype, "doptype", handle_doptype, selection, both, "[g|p|h|v|t]", "DOP type (Aj)") \
  X(kDophys, "dophys", handle_dophys, selection, both, "[DOP]", "DOP hysteresis (Ak)") \
  X(kDopthr, "dopthr", handle_dopthr, selection, both, \
    "[DOP]", "DOP threshold from 3-D to 2-D fixes (Al)") \
  X(kIgnore, "ignore", handle_ignore, selection, both, \
    "[SVID ...]", "toggle the satellites to ignore (Am)") \
  X(kAlmhold, "almhold", handle_almhold, options, both, \
    "[n|u]", "almanac update: none or update (An)") \
  X(kDatum, "datum", handle_datum, time_position, both, "[N]", "datum number (Ao)") \
  X(kUdatum, "udatum", handle_udatum, time_position, both, \
    "[N SMA INVF DX DY DZ]", "user datum (Ap)") \
  X(kIon, "ion", handle_ion, options, both, "[d|e]", "ionospheric correction (Aq)") \
  X(kFix, "fix", handle_fix, options, both, \
    "[b|n]", "fix from the best four or all in view (Ar)") \
  X(kPhp, "php", handle_php, time_position, both, \
    "[LAT(3) LON(3) HGT g|m]", "position hold point (As)") \
  X(kPh, "ph", handle_ph, time_position, both, "[d|e]", "position hold (At)") \
  X(kAhp, "ahp", handle_ahp, time_position, both, "[M g|m]", "altitude hold height (Au)") \
  X(kAh, "ah", handle_ah, time_position, both, "[d|e]", "altitude hold (Av)") \
  X(kUtc, "utc", handle_utc, time_position, both, "[d|e]", "UTC correction (Aw)") \
  X(kEpoch, "epoch", handle_epoch, time_position, both, "[SEC]", "epoch offset (Ax)") \
  X(kPpsoff, "ppsoff", handle_ppsoff, time_position, both, "[SEC]", "1 PPS offset (Ay)") \
  X(kPpsdelay, "ppsdelay", handle_ppsdelay, time_position, both, "[SEC]", "1 PPS delay (Az)") \
  X(kEphhold, "ephhold", handle_ephhold, options, both, "[d|e]", "ephemeris hold (AA)") \
  X(kAptype, "aptype", handle_aptype, options, both, \
    "[a|h|l|m|s]", "application: air, hand, land, marine, static (AB)") \
  X(kDopmask, "dopmask", handle_dopmask, selection, both, \
    "[DOP]", "DOP threshold from 2-D fixes to none (AC)") \
  X(kCorthr, "corthr", handle_corthr, options, both, \
    "[FIX COR]", "fix and correction delay thresholds (AD)") \
  X(kAlign, "align", handle_align, options, both, "[d|e]", "output alignment (AE)") \
  X(kHrMask, "hr_mask", handle_hr_mask, selection, full_only, \
    "[DEG]", "high-resolution mask angle (AF)") \
  X(kIsolate, "isolate", handle_isolate, selection, full_only, "[d|e]", "RAIM isolation (AG)") \
  X(kFlight, "flight", handle_flight, selection, full_only, \
    "[e|t|a]", "flight phase: en route, terminal, approach (AH)") \
  X(kLimit, "limit", handle_limit, selection, full_only, "[LIMIT]", "RAIM alarm limit (AI)") \
  X(kDto, "dto", handle_dto, options, full_only, "[N]", "differential timeout (AJ)") \
  X(kPos, "pos", handle_pos, output_requests, both, "[RATE]", "position output (Ba)") \
  X(kVis, "vis", handle_vis, output_requests, both, "[RATE]", "visible satellites output (Bb)") \
  X(kDop, "dop", handle_dop, output_requests, both, "[RATE]", "DOP table output (Bc)") \
  X(kAlm, "alm", handle_alm, output_requests, both, "[RATE]", "almanac status output (Bd)") \
  X(kAlmout, "almout", handle_almout, output_requests, both, "[N]", "almanac output (Be)") \
  X(kEphout, "ephout", handle_ephout, output_requests, both, "[N]", "ephemeris output (Bi)") \
  X(kRng, "rng", handle_rng, output_requests, both, "[RATE]", "range data output (Bg)") \
  X(kCorout, "corout", handle_corout, output_requests, both, \
    "[RATE]", "pseudorange corrections output (Bh)") \
  X(kLeapsec, "leapsec", handle_leapsec, output_requests, both, "", "leap-second status (Bj)") \
  X(kExt, "ext", handle_ext, output_requests, both, "[RATE]", "extended solution output (Bk)") \
  X(kDsp6, "dsp6", nullptr, output_requests, both, \
    "1|0", "start or stop the dsp output and its file (Bz)") \
  X(kSelftest, "selftest", handle_selftest, data_input, both, "", "start the self-test (Ca)") \
  X(kAlmin, "almin", handle_almin, data_input, both, \
    "SUBFRAME PAGE BYTE(24)", "load an almanac page (Cb)") \
  X(kEphin, "ephin", handle_ephin, data_input, both, "SVID BYTE(72)", "load an ephemeris (Cc)") \
  X(kAlert, "alert", handle_alert, data_input, both, \
    "DATE(3) H M GMT(2) LAT(3) LON(3) HGT MASK", "alert planning (Cd)") \
  X(kCorin, "corin", handle_corin, data_input, both, \
    "TIME (SVID PRC PRRC IODE)(6)", "load pseudorange corrections (Ce)") \
  X(kDefault, "default", handle_default, data_input, both, \
    "", "restore the receiver's defaults (Cf)") \
  X(kMode, "mode", handle_mode, data_input, both, \
    "[i|f]", "receiver mode: idle or position fix (Cg)") \
  X(kIoformat, "ioformat", handle_ioformat, data_input, both, \
    "m|n|l", "input/output format 0, 1 or 2 (Ci)") \
  X(kId, "id", handle_id, data_input, both, "", "receiver identification (Cj)") \
  X(kBcnstat, "bcnstat", handle_bcnstat, beacon_logic, both, "[RATE]", "beacon status (Da)") \
  X(kBcncmd, "bcncmd", handle_bcncmd, beacon_logic, both, \
    "[LETTER [P1 [P2]]]", "beacon command (Dc)") \
  X(kPs8, "ps8", handle_ps8, output_requests, full_only, \
    "[RATE]", "8-channel position output (Ea)") \
  X(kDp8, "dp8", handle_dp8, output_requests, full_only, \
    "[RATE]", "8-channel DOP table output (Ec)") \
  X(kRg8, "rg8", handle_rg8, output_requests, full_only, \
    "[RATE]", "8-channel range data output (Eg)") \
  X(kEt8, "et8", handle_et8, output_requests, full_only, \
    "[RATE]", "8-channel extended solution output (Ek)") \
  X(kSelftest8, "selftest8", handle_selftest8, data_input, full_only, \
    "", "start the 8-channel self-test (Fa)") \
  X(kAlert8, "alert8", handle_alert8, data_input, full_only, \
    "DATE(3) H M GMT(2) LAT(3) LON(3) HGT MASK", "8-channel alert (Fd)") \
  X(kDcxo, "dcxo", handle_dcxo, beacon_logic, both, "[OFFSET WARP STEP]", "oscillator test (Ta)") \
  X(kSatoff, "satoff", handle_satoff, beacon_logic, both, \
    "[CH [SVID OFFSET]]", "satellite offset test (Tb)") \
  X(kCclogic1, "cclogic1", handle_cclogic1, beacon_logic, both, \
    "[RATE]", "channel control logic output 1 (Tc)") \
  X(kCclogic2, "cclogic2", handle_cclogic2, beacon_logic, both, \
    "[RATE CH CH]", "channel control logic output 2 (Td)") \
  X(kWp, "wp", handle_wp, navigation, both, \
    "NAME [LAT(3) LON(3) HGT g|m DATUM RANGE BEARING]", "waypoint (Wa)") \
  X(kOutallwp, "outallwp", handle_outallwp, navigation, both, "", "output all waypoints (Wb)") \
  X(kLeg, "leg", handle_leg, navigation, both, "[[START] END]", "active leg (Wc)") \
  X(kDelwp, "delwp", handle_delwp, navigation, both, "NAME", "delete a waypoint (Wd)") \
  X(kDelallwp, "delallwp", handle_delallwp, navigation, both, "", "delete all waypoints (We)") \
  X(kAddwptort, "addwptort", handle_addwptort, navigation, both, \
    "WP ROUTE", "add a waypoint to a route (Wf)") \
  X(kInswpinrt, "inswpinrt", handle_inswpinrt, navigation, both, \
    "WP b|a REF ROUTE", "insert a waypoint in a route (Wg)") \
  X(kDelwpfmrt, "delwpfmrt", handle_delwpfmrt, navigation, both, \
    "WP ROUTE", "remove a waypoint from a route (Wh)") \
  X(kOutrt, "outrt", handle_outrt, navigation, both, "ROUTE", "output a route (Wi)") \
  X(kOutallrt, "outallrt", handle_outallrt, navigation, both, "", "output all routes (Wj)") \
  X(kDelrt, "delrt", handle_delrt, navigation, both, "ROUTE", "delete a route (Wk)") \
  X(kDelallrt, "delallrt", handle_delallrt, navigation, both, "", "delete all routes (Wl)") \
  X(kLibstat, "libstat", handle_libstat, navigation, both, "", "waypoint library status (Wx)") \
  X(kFullnav, "fullnav", handle_fullnav, navigation, both, \
    "[RATE]", "full navigation data output (Wy)") \
  X(kNav, "nav", handle_nav, navigation, both, "[RATE]", "navigation data output (Wz)") \
  X(kSposr, "sposr", handle_sposr, link_unit, both, \
    "[DEST]", "position report of a station (Pa)") \
  X(kEposr, "eposr", handle_eposr, link_unit, both, \
    "[DEST]", "extended position report of a station (Pb)") \
  X(kUmpx, "umpx", handle_umpx, link_unit, both, \
    "[DEST a|b|d], then the text", "user message (Pc)") \
  X(kSrci, "srci", handle_srci, link_unit, both, \
    "[DEST [d|e [CHANNELS]]]", "radio channels of a station (Pd)") \
  X(kUmrr, "umrr", handle_umrr, link_unit, both, "[DEST]", "read the mail of a station (Pe)") \
  X(kSetid, "setid", handle_setid, link_unit, both, "[ID]", "link unit identifier (Ra)") \
  X(kDcmode, "dcmode", handle_dcmode, link_unit, both, "[d|e]", "differential correction (Rb)") \
  X(kDla, "dla", handle_dla, link_unit, both, "[d|e|s [TIME]]", "data link alarm (Rc)") \
  X(kDip, "dip", handle_dip, link_unit, both, \
    "[PORT [n|r|m [ID]]]", "differential input of a port (Rd)") \
  X(kDiff, "diff", handle_diff, link_unit, both, "[l|o]", "correction option (Re)") \
  X(kVer, "ver", handle_ver, link_unit, both, "", "link unit software version (Rf)") \
  X(kPort, "port", handle_port, link_unit, both, "[a|b]", "active control port (Rg)") \
  X(kCnfg, "cnfg", handle_cnfg, link_unit, both, \
    "[PORT BAUD 7|8 1|2 n|o|e]", "serial settings of a port (Rh)") \
  X(kSrd, "srd", handle_srd, link_unit, both, "[MS]", "radio delay (Ri)") \
  X(kSrc, "src", handle_src, link_unit, both, "[d|e [CHANNELS]]", "radio channels (Rj)") \
  X(kScs, "scs", handle_scs, link_unit, both, "[g|m|f|u|s|e|p]", "coordinate system (Rk)") \
  X(kLcsref, "lcsref", handle_lcsref, link_unit, both, \
    "[LAT(3) LON(3) HGT]", "local coordinate reference point (Rl)") \
  X(kEi, "ei", handle_ei, link_unit, both, "[d|e|o]", "event input (Rm)") \
  X(kEmr, "emr", handle_emr, link_unit, both, "", "event mark report (Rn)") \
  X(kEo, "eo", handle_eo, link_unit, both, \
    "[d | th|tl DATE(3) H M S MS | ph|pl LAT(3) LON(3) R]", "event output (Ro)") \
  X(kCo, "co", handle_co, link_unit, both, \
    "[N l|h | lt|ht DATE(3) H M S | lp|hp LAT(3) LON(3) R]", "control output (Rp)") \
  X(kPop, "pop", handle_pop, link_unit, both, \
    "[PORT RATE FORMAT]", "position output of a port (Rq)") \
  X(kNmea, "nmea", handle_nmea, link_unit, both, "[gga gll rmc gsa]", "NMEA sentences (Rr)") \
  X(kSdop, "sdop", handle_sdop, link_unit, both, \
    "[PORT RATE n|r|m|d]", "differential output of a port (Rs)") \
  X(kSrop, "srop", handle_srop, link_unit, both, \
    "[PORT RATE n|s|a]", "range output of a port (Rt)") \
  X(kSeop, "seop", handle_seop, link_unit, both, "[PORT p|c]", "ephemeris output of a port (Ru)") \
  X(kSaop, "saop", handle_saop, link_unit, both, "[PORT p|c]", "almanac output of a port (Rv)") \
  X(kPos6, "pos6", handle_pos6, link_unit, both, "[RATE]", "link unit position output (Rw)") \
  X(kSpos, "spos", handle_spos, link_unit, both, "", "link unit position (Rx)") \
  X(kEpos, "epos", handle_epos, link_unit, both, "", "link unit extended position (Ry)") \
  X(kPd, "pd", handle_pd, link_unit, both, "", "power down the link unit (Rz)") \
  X(kMail, "mail", handle_mail, link_unit, both, "then the text", "mail message (RB)") \
  X(kHr, "hr", handle_hr, link_unit, both, \
    "[m|e]", "height reference: sea level or ellipsoid (RC)") \
  X(kUtm, "utm", handle_utm, link_unit, both, "[ZONE]", "UTM zone (RD)") \
  X(kSpz, "spz", handle_spz, link_unit, both, "[ZONE]", "state plane zone (RE)") \
  X(kAnt, "ant", handle_ant, link_unit, both, "[M]", "antenna height (RF)") \
  X(kMv, "mv", handle_mv, link_unit, both, "[DEG]", "magnetic variance (RG)") \
  X(kRcss, "rcss", handle_rcss, link_unit, both, "[CALLSIGN]", "radio call sign (RH)") \
  X(kRcsx, "rcsx", handle_rcsx, link_unit, both, "[d|e]", "call sign transmittal (RI)") \
  X(kPub, "pub", nullptr, local, both, \
    "", "messages published to the broker, dropped, connection (no message)") \
  X(kHelp, "help", nullptr, local, both, \
    "[GROUP|WORD]", "list the keys and keywords in the right pane (no message)") \
  X(kServe, "serve", nullptr, local, both, \
    "", "NMEA clients and sentences, time samples and offset served (no message)")
// clang-format on

namespace kw {
namespace position {
#define RX_KEYWORD_POSITION(constant, ...) constant,
enum : int16_t { RX_KEYWORD_ROWS(RX_KEYWORD_POSITION) end };
#undef RX_KEYWORD_POSITION
}  // namespace position
#define RX_KEYWORD_CODE(constant, ...) inline constexpr int16_t constant = position::constant;
RX_KEYWORD_ROWS(RX_KEYWORD_CODE)
#undef RX_KEYWORD_CODE
}  // namespace kw

inline constexpr int kKeywordCount = kw::position::end;
static_assert(kKeywordCount == 133);
static_assert(kw::kRcsx == 129 && kw::kPub == 130 && kw::kHelp == 131,
              "new keywords go after the 130 first");
// Code of the end entry "don't care", which no word equals.
inline constexpr int16_t kNoKeyword = kKeywordCount;

struct KeywordRow {
  int16_t code;
  const char* keyword;
  KeywordFamily family;
  KeywordEditions editions;
  const char* arguments;
  const char* help;
};

extern const std::array<KeywordRow, kKeywordCount> kFullKeywordTable;

// The keywords of one program.
class KeywordTable {
 public:
  KeywordTable();  // the full program: all 132 keywords
  // The six-channel program: without the rows of the full program only (120 keywords).
  static KeywordTable six_channel();

  // Code of the first entry equal to the word (exact, case-sensitive), or kNoKeyword.
  int16_t lookup(std::string_view word) const;
  bool contains(int16_t code) const { return code >= 0 && code < kKeywordCount && present_[code]; }
  int size() const;

  // Calls visit(const KeywordRow&) for the keywords of one family that this program
  // knows, in table order (for a help page).
  template <typename Visit>
  void for_each_in(KeywordFamily family, Visit visit) const {
    for (const KeywordRow& row : kFullKeywordTable) {
      if (row.family == family && present_[row.code]) visit(row);
    }
  }

 private:
  std::array<bool, kKeywordCount> present_{};
};

}  // namespace rx
