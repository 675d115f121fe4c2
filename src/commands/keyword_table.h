/*
 * Keeps the console's vocabulary in one macro list and expands it for several uses: the numeric
 * codes here and the table of rows in keyword_table.cpp. A KeywordTable adds one flag per code
 * that says whether its program knows the word. A typed word goes through lookup, which gives a
 * code or kNoKeyword; the result must be compared with kNoKeyword before it indexes anything, and
 * nearest can then offer similar words. The row texts are shared constants, so tables for both
 * programs can exist side by side and differ only in their flags.
 */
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
#include <vector>

namespace rx {

// The command group a keyword belongs to, in the order a help page lists them.
enum class KeywordFamily : uint8_t {
  // Seventeen rows, with codes 5, 8 to 13, 22, 23 and 26 to 33, all known to both programs. They
  // are not adjacent in the table, so a group has to be collected by its family and not by a range
  // of codes. refpt belongs here and has a handler although its help says that no message is sent,
  // so a handler in a row does not imply a frame.
  time_position,    // time, date, position, holds, datum, reference point
  // Twelve rows. Codes 14 to 20 and 36 are known to both programs, while 39 to 42 (hr_mask,
  // isolate, flight and limit) are marked full_only. The six-channel table therefore lists eight
  // words for this group. The two DOP limits lie apart, dopthr at 19 and dopmask at 36, and a
  // listing in table order shows them that way.
  selection,        // satellite selection, DOP and integrity
  // Eight rows scattered between the position and selection rows: codes 21, 24, 25, 34, 35, 37, 38
  // and 43. Only the last, dto, is marked full_only, so the six-channel table lists seven. A new
  // option needs just this family in its row to appear in the group; its place in the table does
  // not matter for that.
  options,          // receiver options
  // Fifteen rows in two blocks, codes 44 to 54 for both programs and 66 to 69 for the full one
  // only. dsp6 is the one row outside the local family whose handler is nullptr: the dispatcher
  // carries it out itself, as the word also opens and closes a file, and encode_dsp builds its
  // request. Code that takes a null handler as a sign of the local family would misplace it.
  output_requests,  // requests for the receiver's output streams
  // Eleven rows: codes 55 to 63 for both programs, then selftest8 and alert8 at 70 and 71 for the
  // full one. The group sizes in the argument summaries have to agree with the counts tested in
  // data_input.cpp. For almin, 2 + 24 gives 26; for ephin, 1 + 72 gives 73; for corin, 1 + 6 * 4
  // gives 25; and the alert summary adds up to 15.
  data_input,       // data loading, self-test, alert planning
  // Six rows, all for both programs: bcnstat and bcncmd at 64 and 65, then dcxo, satoff, cclogic1
  // and cclogic2 at 72 to 75. The 8-channel requests lie between the two blocks, so this family is
  // not one run of codes either. Their identifiers start with D for the beacon words and T for the
  // others.
  beacon_logic,     // beacon, oscillator and channel control logic
  // The largest family, with 39 rows in one unbroken run from sposr at 91 to rcsx at 129, all
  // known to both programs. The run ends at the last code that the assertion below fixes, so
  // another link unit word has to go to the end of the whole table, apart from the rest of its
  // group. A listing by family still brings it in, after rcsx.
  link_unit,        // the link unit's P and R families
  // Fifteen rows in one run, codes 76 to 90, all for both programs. Every identifier in this group
  // starts with W, from Wa for wp to Wz for nav. The order of the rows follows the second letter,
  // with libstat, fullnav and nav closing the group as Wx, Wy and Wz.
  navigation,       // waypoints, routes and navigation data
  // Twelve rows, each with nullptr for its handler, so the dispatcher must know each of these
  // codes itself. They open and close the table: codes 0 to 4, 6 and 7, then 130 to 134. Only com
  // is marked full_only, which leaves eleven for the six-channel program. A new row of this family
  // does nothing by itself until the dispatcher treats its code.
  local,            // commands the console carries out itself
};
// Has to be raised by hand together with the enum and the list below. If the count grows and the
// list does not, the missing element is filled with value 0, which is time_position, and that
// family would appear twice. If the list grows and the count does not, the array has too many
// initialisers and the build stops.
inline constexpr int kKeywordFamilyCount = 9;
// An enum cannot be iterated, so this list gives a loop its values. It repeats the enum's order,
// which makes the index of an entry equal to the numeric value of its family: index 0 is
// time_position and index 8 is local. Keep both orders alike, since the compiler does not compare
// them.
inline constexpr std::array<KeywordFamily, kKeywordFamilyCount> kKeywordFamilies = {
    KeywordFamily::time_position,   KeywordFamily::selection,  KeywordFamily::options,
    KeywordFamily::output_requests, KeywordFamily::data_input, KeywordFamily::beacon_logic,
    KeywordFamily::link_unit,       KeywordFamily::navigation, KeywordFamily::local,
};

// Which programs know a keyword: both, or only the full one (the six-channel program
// has no `com` and nothing that serves 8-channel receivers or its five later settings).
enum class KeywordEditions : uint8_t { both, full_only };

// One row per keyword:
//   X(constant, word, handler, family, editions, arguments, help, details).
// `handler` is the function of commands/*handlers.h that builds the keyword's frame, or
// nullptr for the commands that the dispatcher carries out itself. `arguments` is the
// argument summary (UPPER CASE a value, a|b the letters accepted, (n) a group of n
// values, [ ] what may be left out) and `help` says what the keyword does and, in
// brackets, the identifier it sends; the word, its arguments and its help fit one
// 80-column line. `details` is what `help WORD` tells besides: what each argument
// means, its unit and range, and what leaving it out does.
// clang-format off
#define RX_KEYWORD_ROWS(X) \
  X(kQuit, "quit", nullptr, local, both, \
    "", "write the default data file and leave", \
    "Takes no arguments. Saves the reference point and ends the console.") \
  X(kCid, "cid", nullptr, local, both, \
    "", "show the banner in the left pane", \
    "Takes no arguments.") \
  X(kDos, "dos", nullptr, local, both, \
    "", "run a shell; leaving it returns here", \
    "Takes no arguments. The shell is $COMSPEC or $SHELL, else /bin/sh; the pages come back " \
    "with their next messages.") \
  X(kRecord, "record", nullptr, local, both, \
    "WORD [w|a|c]", "record file: new, append or close", \
    "WORD: pos ps8 rng rg8 ext et8 cor alm eph alt dsp ein evt all bin. w: a new file " \
    "YYMMDDNN.WORD of the day (also when left out); a: append to the day's first file; c: close" \
    " it.") \
  X(kRun, "run", nullptr, local, both, \
    "FILE", "play .bin, feed .all frames, else run command lines", \
    "FILE: a .bin capture played back as if the receiver sent it; a .all file of hex frames fed" \
    " to the decoders; any other file run as command lines. Esc ends it. Left out: nothing " \
    "happens.") \
  X(kRefpt, "refpt", handle_refpt, time_position, both, \
    "[LAT(3) LON(3) HGT]", "set and show the reference point (no message)", \
    "LAT(3): degrees, minutes, seconds, south negative; LON(3): the same, west negative; HGT: " \
    "metres. Sets the point the N, E, U offsets are measured from. Left out (fewer than 7): " \
    "shows the point in force.") \
  X(kPause, "pause", nullptr, local, both, \
    "SEC", "hold the command file for SEC seconds", \
    "SEC: whole seconds for a command file to wait, 0 or more. Keys typed meanwhile still run. " \
    "Left out: no wait.") \
  X(kCom, "com", nullptr, local, full_only, \
    "", "show the serial port in use", \
    "Takes no arguments.") \
  X(kTime, "time", handle_time, time_position, both, \
    "[H M S]", "receiver time (Aa)", \
    "H M S: hours 0..23, minutes 0..59, whole seconds 0..59. Left out (fewer than 3): asks for " \
    "the time in force.") \
  X(kGmt, "gmt", handle_gmt, time_position, both, \
    "[H M]", "GMT offset (Ab)", \
    "H M: offset of local time from GMT, hours (negative west, -0 for a negative offset under " \
    "an hour) and minutes 0..59. Left out (fewer than 2): asks for the offset in force.") \
  X(kDate, "date", handle_date, time_position, both, \
    "[MON DAY YEAR]", "receiver date (Ac)", \
    "MON DAY YEAR: month 1..12, day 1..31, year (80..99 are 1980..1999, 0..79 2000..2079). Left" \
    " out (fewer than 3): asks for the date in force.") \
  X(kLat, "lat", handle_lat, time_position, both, \
    "[DEG MIN SEC]", "initial latitude (Ad)", \
    "DEG MIN SEC: degrees -90..90 (south negative), minutes 0..59, seconds 0..59.999. Left out " \
    "(fewer than 3): asks for the initial latitude in force.") \
  X(kLon, "lon", handle_lon, time_position, both, \
    "[DEG MIN SEC]", "initial longitude (Ae)", \
    "DEG MIN SEC: degrees -180..180 (west negative), minutes 0..59, seconds 0..59.999. Left out" \
    " (fewer than 3): asks for the initial longitude in force.") \
  X(kHgt, "hgt", handle_hgt, time_position, both, \
    "[M g|m]", "initial height, GPS or mean sea level (Af)", \
    "M: height in metres, to the centimetre; g: above the ellipsoid (GPS), m: above mean sea " \
    "level (or 0, 1). Left out, or another letter: asks for the height in force.") \
  X(kMask, "mask", handle_mask, selection, both, \
    "[DEG]", "satellite elevation mask angle (Ag)", \
    "DEG: elevation mask angle in whole degrees, 0..90; satellites below it are not used. Left " \
    "out: asks for the mask in force.") \
  X(kSm, "sm", handle_sm, selection, both, \
    "[a|m|h]", "satellite selection: auto, manual, highest (Ah)", \
    "a: automatic, m: manual (channels set by ss), h: the highest satellites (or 0, 1, 2). Left" \
    " out, or another letter: asks for the mode in force.") \
  X(kSs, "ss", handle_ss, selection, both, \
    "[CH [SVID]]", "manual satellite of channel 1..8 (Ai)", \
    "CH: channel 1..8; SVID: satellite 1..32 wanted on it in manual selection. Left out (CH " \
    "alone): asks for that channel's satellite; a channel outside 1..8 asks for channel 0.") \
  X(kDoptype, "doptype", handle_doptype, selection, both, \
    "[g|p|h|v|t]", "DOP type (Aj)", \
    "g: GDOP, p: PDOP, h: HDOP, v: VDOP, t: TDOP (or 0..4 in that order) for fixes and the DOP " \
    "table. Left out, or another letter: asks for the type in force.") \
  X(kDophys, "dophys", handle_dophys, selection, both, \
    "[DOP]", "DOP hysteresis (Ak)", \
    "DOP: hysteresis in DOP units, to a tenth, 0..6553.5. Left out: asks for the value in " \
    "force.") \
  X(kDopthr, "dopthr", handle_dopthr, selection, both, \
    "[DOP]", "DOP threshold from 3-D to 2-D fixes (Al)", \
    "DOP: DOP above which 3-D fixes give way to 2-D fixes, in DOP units, to a tenth, 0..6553.5." \
    " Left out: asks for the value in force.") \
  X(kIgnore, "ignore", handle_ignore, selection, both, \
    "[SVID ...]", "toggle the satellites to ignore (Am)", \
    "SVID ...: satellites 1..32, each toggled against the state the receiver last reported " \
    "(ignored ones are used again); other numbers are skipped. Left out: asks for the ignored " \
    "satellites.") \
  X(kAlmhold, "almhold", handle_almhold, options, both, \
    "[n|u]", "almanac update: none or update (An)", \
    "n: do not update the almanac, u: update it (or 0, 1). Left out, or another letter: asks " \
    "for the setting in force.") \
  X(kDatum, "datum", handle_datum, time_position, both, \
    "[N]", "datum number (Ao)", \
    "N: datum number in the receiver's datum table, 0..255. Left out: asks for the datum in " \
    "force.") \
  X(kUdatum, "udatum", handle_udatum, time_position, both, \
    "[N SMA INVF DX DY DZ]", "user datum (Ap)", \
    "N: datum number for it; SMA: ellipsoid semi-major axis, metres; INVF: inverse flattening; " \
    "DX DY DZ: shifts in metres, to a decimetre. Left out (fewer than 6): asks for the user " \
    "datum in force.") \
  X(kIon, "ion", handle_ion, options, both, \
    "[d|e]", "ionospheric correction (Aq)", \
    "d: disable, e: enable the ionospheric correction (or 0, 1). Left out, or another letter: " \
    "asks for the setting in force.") \
  X(kFix, "fix", handle_fix, options, both, \
    "[b|n]", "fix from the best four or all in view (Ar)", \
    "b: fixes from the best four satellites, n: from all in view (or 0, 1). Left out, or " \
    "another letter: asks for the setting in force.") \
  X(kPhp, "php", handle_php, time_position, both, \
    "[LAT(3) LON(3) HGT g|m]", "position hold point (As)", \
    "LAT(3), LON(3): degrees, minutes, seconds, south and west negative; HGT: metres; g: GPS " \
    "height, m: above mean sea level. Left out (fewer than 8), or another letter: asks for the " \
    "point in force.") \
  X(kPh, "ph", handle_ph, time_position, both, \
    "[d|e]", "position hold (At)", \
    "d: disable, e: enable holding the position set by php (or 0, 1). Left out, or another " \
    "letter: asks for the setting in force.") \
  X(kAhp, "ahp", handle_ahp, time_position, both, \
    "[M g|m]", "altitude hold height (Au)", \
    "M: height in metres, to the centimetre; g: GPS height, m: above mean sea level (or 0, 1). " \
    "Left out, or another letter: asks for the height in force.") \
  X(kAh, "ah", handle_ah, time_position, both, \
    "[d|e]", "altitude hold (Av)", \
    "d: disable, e: enable holding the height set by ahp (or 0, 1). Left out, or another " \
    "letter: asks for the setting in force.") \
  X(kUtc, "utc", handle_utc, time_position, both, \
    "[d|e]", "UTC correction (Aw)", \
    "d: disable, e: enable the UTC correction of the time (or 0, 1). Left out, or another " \
    "letter: asks for the setting in force.") \
  X(kEpoch, "epoch", handle_epoch, time_position, both, \
    "[SEC]", "epoch offset (Ax)", \
    "SEC: offset of the fix epoch in seconds, to the millisecond. Left out: asks for the offset" \
    " in force.") \
  X(kPpsoff, "ppsoff", handle_ppsoff, time_position, both, \
    "[SEC]", "1 PPS offset (Ay)", \
    "SEC: offset of the 1 PPS pulse in seconds, to the nanosecond (0.5 is 500000000 ns). Left " \
    "out: asks for the offset in force.") \
  X(kPpsdelay, "ppsdelay", handle_ppsdelay, time_position, both, \
    "[SEC]", "1 PPS delay (Az)", \
    "SEC: delay of the 1 PPS pulse (cable and antenna) in seconds, to the nanosecond. Left out:" \
    " asks for the delay in force.") \
  X(kEphhold, "ephhold", handle_ephhold, options, both, \
    "[d|e]", "ephemeris hold (AA)", \
    "d: disable, e: enable holding the ephemerides (or 0, 1). Left out, or another letter: asks" \
    " for the setting in force.") \
  X(kAptype, "aptype", handle_aptype, options, both, \
    "[a|h|l|m|s]", "application: air, hand, land, marine, static (AB)", \
    "a: air, h: hand-held, l: land, m: marine, s: static (or 0..4), for the receiver's " \
    "dynamics. Left out, or another letter: asks for the type in force.") \
  X(kDopmask, "dopmask", handle_dopmask, selection, both, \
    "[DOP]", "DOP threshold from 2-D fixes to none (AC)", \
    "DOP: DOP above which 2-D fixes give way to none, in DOP units, to a tenth, 0..6553.5 (the " \
    "same value as dopthr). Left out: asks for the value in force.") \
  X(kCorthr, "corthr", handle_corthr, options, both, \
    "[FIX COR]", "fix and correction delay thresholds (AD)", \
    "FIX: position fix delay threshold, COR: correction output delay threshold, each 0..255 " \
    "seconds. Left out (fewer than 2): asks for the thresholds in force.") \
  X(kAlign, "align", handle_align, options, both, \
    "[d|e]", "output alignment (AE)", \
    "d: disable, e: enable aligning the outputs to the second (or 0, 1). Left out, or another " \
    "letter: asks for the setting in force.") \
  X(kHrMask, "hr_mask", handle_hr_mask, selection, full_only, \
    "[DEG]", "high-resolution mask angle (AF)", \
    "DEG: high-resolution elevation mask in degrees, to a tenth, 0..90. Left out: asks for the " \
    "mask in force.") \
  X(kIsolate, "isolate", handle_isolate, selection, full_only, \
    "[d|e]", "RAIM isolation (AG)", \
    "d: disable, e: enable RAIM isolation of a faulty satellite (or 0, 1). Left out, or another" \
    " letter: asks for the setting in force.") \
  X(kFlight, "flight", handle_flight, selection, full_only, \
    "[e|t|a]", "flight phase: en route, terminal, approach (AH)", \
    "e: en route, t: terminal, a: approach (or 0, 1, 2), which sets the RAIM limits. Left out, " \
    "or another letter: asks for the phase in force.") \
  X(kLimit, "limit", handle_limit, selection, full_only, \
    "[LIMIT]", "RAIM alarm limit (AI)", \
    "LIMIT: RAIM alarm limit, to a tenth, 0..6553.5. Left out: asks for the limit in force.") \
  X(kDto, "dto", handle_dto, options, full_only, \
    "[N]", "differential timeout (AJ)", \
    "N: differential timeout, 0..255 seconds; older corrections are not used. Left out: asks " \
    "for the timeout in force.") \
  X(kPos, "pos", handle_pos, output_requests, both, \
    "[RATE]", "position output (Ba)", \
    "RATE: seconds between position outputs, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kVis, "vis", handle_vis, output_requests, both, \
    "[RATE]", "visible satellites output (Bb)", \
    "RATE: seconds between visible lists, 1..254; 0 sends one and stops the output. Left out " \
    "(255): sends one and keeps the rate in force.") \
  X(kDop, "dop", handle_dop, output_requests, both, \
    "[RATE]", "DOP table output (Bc)", \
    "RATE: seconds between DOP tables, 1..254; 0 sends one and stops the output. Left out " \
    "(255): sends one and keeps the rate in force.") \
  X(kAlm, "alm", handle_alm, output_requests, both, \
    "[RATE]", "almanac status output (Bd)", \
    "RATE: seconds between almanac status outputs, 1..254; 0 sends one and stops the output. " \
    "Left out (255): sends one and keeps the rate in force.") \
  X(kAlmout, "almout", handle_almout, output_requests, both, \
    "[N]", "almanac output (Be)", \
    "N: a satellite 1..32 whose almanac page is sent; any other number sends the whole almanac." \
    " Left out (255): the whole almanac.") \
  X(kEphout, "ephout", handle_ephout, output_requests, both, \
    "[N]", "ephemeris output (Bi)", \
    "N: a satellite 1..32 whose ephemeris is sent, when it is tracked; any other number sends " \
    "those of every tracked satellite. Left out (255): every tracked satellite.") \
  X(kRng, "rng", handle_rng, output_requests, both, \
    "[RATE]", "range data output (Bg)", \
    "RATE: seconds between range data outputs, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kCorout, "corout", handle_corout, output_requests, both, \
    "[RATE]", "pseudorange corrections output (Bh)", \
    "RATE: seconds between correction outputs, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kLeapsec, "leapsec", handle_leapsec, output_requests, both, \
    "", "leap-second status (Bj)", \
    "Takes no arguments; asks once for the leap-second status.") \
  X(kExt, "ext", handle_ext, output_requests, both, \
    "[RATE]", "extended solution output (Bk)", \
    "RATE: seconds between extended solutions, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kDsp6, "dsp6", nullptr, output_requests, both, \
    "1|0", "start or stop the dsp output and its file (Bz)", \
    "1: open a new dsp record file and start the display data output; 0: stop it and close the " \
    "file. Only the first digit counts. Left out, or anything else: nothing happens.") \
  X(kSelftest, "selftest", handle_selftest, data_input, both, \
    "", "start the self-test (Ca)", \
    "Takes no arguments; the result shows on the self-test page (F8).") \
  X(kAlmin, "almin", handle_almin, data_input, both, \
    "SUBFRAME PAGE BYTE(24)", "load an almanac page (Cb)", \
    "SUBFRAME PAGE: 0..255 each; BYTE(24): the page's 24 data bytes, 0..255 each, in order. " \
    "Left out (fewer than 26): nothing is sent.") \
  X(kEphin, "ephin", handle_ephin, data_input, both, \
    "SVID BYTE(72)", "load an ephemeris (Cc)", \
    "SVID: satellite 1..37; BYTE(72): its 72 ephemeris bytes, 0..255 each, more than a command " \
    "line holds. Left out (fewer than 73): nothing is sent.") \
  X(kAlert, "alert", handle_alert, data_input, both, \
    "DATE(3) H M GMT(2) LAT(3) LON(3) HGT MASK", "alert planning (Cd)", \
    "DATE(3): month, day, year; H M: time; GMT(2): offset hours, minutes; LAT(3), LON(3): " \
    "degrees, minutes, seconds, south and west negative; HGT: metres; MASK: degrees. Left out " \
    "(fewer than 15): nothing is sent.") \
  X(kCorin, "corin", handle_corin, data_input, both, \
    "TIME (SVID PRC PRRC IODE)(6)", "load pseudorange corrections (Ce)", \
    "TIME: time of the corrections in seconds, to a tenth; six groups of SVID, PRC (metres, to " \
    "a cm), PRRC (m/s, to a mm/s), IODE 0..255. Left out (fewer than 25): nothing is sent.") \
  X(kDefault, "default", handle_default, data_input, both, \
    "", "restore the receiver's defaults (Cf)", \
    "Takes no arguments. The receiver's settings go back to its factory values.") \
  X(kMode, "mode", handle_mode, data_input, both, \
    "[i|f]", "receiver mode: idle or position fix (Cg)", \
    "i: idle, f: position fix (or 0, 1). Left out: asks for the mode in force; another letter " \
    "sends the mode last set.") \
  X(kIoformat, "ioformat", handle_ioformat, data_input, both, \
    "m|n|l", "input/output format 0, 1 or 2 (Ci)", \
    "m, n, l: input/output format 0, 1 or 2 (or the digit); the receiver does not answer. Left " \
    "out: nothing is sent; another letter sends the format last set.") \
  X(kId, "id", handle_id, data_input, both, \
    "", "receiver identification (Cj)", \
    "Takes no arguments; the answer shows the receiver's identification.") \
  X(kBcnstat, "bcnstat", handle_bcnstat, beacon_logic, both, \
    "[RATE]", "beacon status (Da)", \
    "RATE: seconds between beacon status outputs, 1..255; 0 sends one and stops the output. " \
    "Left out: 0.") \
  X(kBcncmd, "bcncmd", handle_bcncmd, beacon_logic, both, \
    "[LETTER [P1 [P2]]]", "beacon command (Dc)", \
    "LETTER: B, C, D (directory), E, F (frequency), G, M, R, S, T, V, Z; P1: for G a whole " \
    "number, else a frequency in kHz to 0.1 (303.5); P2: 0..255. Left out: ? (status), P1 and " \
    "P2 0.") \
  X(kPs8, "ps8", handle_ps8, output_requests, full_only, \
    "[RATE]", "8-channel position output (Ea)", \
    "RATE: seconds between position outputs, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kDp8, "dp8", handle_dp8, output_requests, full_only, \
    "[RATE]", "8-channel DOP table output (Ec)", \
    "RATE: seconds between DOP tables, 1..254; 0 sends one and stops the output. Left out " \
    "(255): sends one and keeps the rate in force.") \
  X(kRg8, "rg8", handle_rg8, output_requests, full_only, \
    "[RATE]", "8-channel range data output (Eg)", \
    "RATE: seconds between range data outputs, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kEt8, "et8", handle_et8, output_requests, full_only, \
    "[RATE]", "8-channel extended solution output (Ek)", \
    "RATE: seconds between extended solutions, 1..254; 0 sends one and stops the output, 255 " \
    "sends one and keeps the rate in force. Left out: 0, which stops it.") \
  X(kSelftest8, "selftest8", handle_selftest8, data_input, full_only, \
    "", "start the 8-channel self-test (Fa)", \
    "Takes no arguments; the result shows on the self-test page (F8).") \
  X(kAlert8, "alert8", handle_alert8, data_input, full_only, \
    "DATE(3) H M GMT(2) LAT(3) LON(3) HGT MASK", "8-channel alert (Fd)", \
    "DATE(3): month, day, year; H M: time; GMT(2): offset hours, minutes; LAT(3), LON(3): " \
    "degrees, minutes, seconds, south and west negative; HGT: metres; MASK: degrees. Left out " \
    "(fewer than 15): nothing is sent.") \
  X(kDcxo, "dcxo", handle_dcxo, beacon_logic, both, \
    "[OFFSET WARP STEP]", "oscillator test (Ta)", \
    "OFFSET: frequency offset, 0..65535; WARP: warp word, 0..255; STEP: step size, 0..65535. " \
    "Left out (fewer than 3): asks for the values in force.") \
  X(kSatoff, "satoff", handle_satoff, beacon_logic, both, \
    "[CH [SVID OFFSET]]", "satellite offset test (Tb)", \
    "CH: channel 1..8; SVID: satellite 1..32; OFFSET: 0..65535. Left out (CH alone): asks for " \
    "that channel; a channel outside 1..8 asks for channel 0.") \
  X(kCclogic1, "cclogic1", handle_cclogic1, beacon_logic, both, \
    "[RATE]", "channel control logic output 1 (Tc)", \
    "RATE: seconds between outputs, 1..255; 0 sends one and stops the output. Left out: 0.") \
  X(kCclogic2, "cclogic2", handle_cclogic2, beacon_logic, both, \
    "[RATE CH CH]", "channel control logic output 2 (Td)", \
    "RATE: seconds between outputs, 1..255, 0 stops them; CH CH: the two channels reported, " \
    "1..8 (another is 1). Left out (fewer than 3): 0 0 0.") \
  X(kWp, "wp", handle_wp, navigation, both, \
    "NAME [LAT(3) LON(3) HGT g|m DATUM RANGE BEARING]", "waypoint (Wa)", \
    "NAME: up to 12 characters; LAT(3), LON(3): degrees, minutes, seconds, south and west " \
    "negative; HGT: metres; g|m: GPS or sea-level height; DATUM: 0..255; RANGE: metres; " \
    "BEARING: degrees. Left out: NAME alone asks for that waypoint.") \
  X(kOutallwp, "outallwp", handle_outallwp, navigation, both, \
    "", "output all waypoints (Wb)", \
    "Takes no arguments.") \
  X(kLeg, "leg", handle_leg, navigation, both, \
    "[[START] END]", "active leg (Wc)", \
    "START END: waypoint names, up to 12 characters. One name: the leg from here to it. Left " \
    "out: no leg.") \
  X(kDelwp, "delwp", handle_delwp, navigation, both, \
    "NAME", "delete a waypoint (Wd)", \
    "NAME: the waypoint, up to 12 characters. Left out: nothing is sent.") \
  X(kDelallwp, "delallwp", handle_delallwp, navigation, both, \
    "", "delete all waypoints (We)", \
    "Takes no arguments; deletes every waypoint of the library.") \
  X(kAddwptort, "addwptort", handle_addwptort, navigation, both, \
    "WP ROUTE", "add a waypoint to a route (Wf)", \
    "WP: waypoint name, ROUTE: route name, up to 12 characters each; the waypoint goes at the " \
    "route's end. Left out (fewer than 2): nothing is sent.") \
  X(kInswpinrt, "inswpinrt", handle_inswpinrt, navigation, both, \
    "WP b|a REF ROUTE", "insert a waypoint in a route (Wg)", \
    "WP: waypoint to insert; b: before, a: after (or 0, 1) REF, a waypoint of ROUTE; names up " \
    "to 12 characters. Left out (fewer than 4): nothing is sent.") \
  X(kDelwpfmrt, "delwpfmrt", handle_delwpfmrt, navigation, both, \
    "WP ROUTE", "remove a waypoint from a route (Wh)", \
    "WP: waypoint name, ROUTE: route name, up to 12 characters each. Left out (fewer than 2): " \
    "nothing is sent.") \
  X(kOutrt, "outrt", handle_outrt, navigation, both, \
    "ROUTE", "output a route (Wi)", \
    "ROUTE: route name, up to 12 characters. Left out: nothing is sent.") \
  X(kOutallrt, "outallrt", handle_outallrt, navigation, both, \
    "", "output all routes (Wj)", \
    "Takes no arguments.") \
  X(kDelrt, "delrt", handle_delrt, navigation, both, \
    "ROUTE", "delete a route (Wk)", \
    "ROUTE: route name, up to 12 characters. Left out: nothing is sent.") \
  X(kDelallrt, "delallrt", handle_delallrt, navigation, both, \
    "", "delete all routes (Wl)", \
    "Takes no arguments; deletes every route of the library.") \
  X(kLibstat, "libstat", handle_libstat, navigation, both, \
    "", "waypoint library status (Wx)", \
    "Takes no arguments.") \
  X(kFullnav, "fullnav", handle_fullnav, navigation, both, \
    "[RATE]", "full navigation data output (Wy)", \
    "RATE: seconds between outputs, 1..255; 0 sends one and stops the output. Left out: 0, " \
    "which stops it.") \
  X(kNav, "nav", handle_nav, navigation, both, \
    "[RATE]", "navigation data output (Wz)", \
    "RATE: seconds between outputs, 1..255; 0 sends one and stops the output. Left out: 0, " \
    "which stops it. Ctrl+F3 shows them.") \
  X(kSposr, "sposr", handle_sposr, link_unit, both, \
    "[DEST]", "position report of a station (Pa)", \
    "DEST: identifier of the station asked, 0..65535. Left out: asks with the identifier FFFF.") \
  X(kEposr, "eposr", handle_eposr, link_unit, both, \
    "[DEST]", "extended position report of a station (Pb)", \
    "DEST: identifier of the station asked, 0..65535. Left out: asks with the identifier FFFF.") \
  X(kUmpx, "umpx", handle_umpx, link_unit, both, \
    "[DEST a|b|d], then the text", "user message (Pc)", \
    "DEST: station identifier, 0..65535; a, b, d: the message mode; then the next line typed is" \
    " the text (40 characters). Left out (fewer than 2): the text goes with FF FF FF.") \
  X(kSrci, "srci", handle_srci, link_unit, both, \
    "[DEST [d|e [CHANNELS]]]", "radio channels of a station (Pd)", \
    "DEST: station identifier, 0..65535; d: disable, e: enable its transmit channel; CHANNELS: " \
    "0..255. Left out: FF for each part not given.") \
  X(kUmrr, "umrr", handle_umrr, link_unit, both, \
    "[DEST]", "read the mail of a station (Pe)", \
    "DEST: identifier of the station whose mail is read, 0..65535. Left out: 0.") \
  X(kSetid, "setid", handle_setid, link_unit, both, \
    "[ID]", "link unit identifier (Ra)", \
    "ID: this link unit's identifier, 0..65535. Left out: asks for the identifier in force.") \
  X(kDcmode, "dcmode", handle_dcmode, link_unit, both, \
    "[d|e]", "differential correction (Rb)", \
    "d: disable, e: enable differential correction. Left out, or another letter: asks for the " \
    "setting in force.") \
  X(kDla, "dla", handle_dla, link_unit, both, \
    "[d|e|s [TIME]]", "data link alarm (Rc)", \
    "d: disable the alarm; e: enable it (mode 1), s: mode 2; TIME: the alarm time, 0..255, 20 " \
    "when left out. Left out, or another letter: asks for the setting in force.") \
  X(kDip, "dip", handle_dip, link_unit, both, \
    "[PORT [n|r|m [ID]]]", "differential input of a port (Rd)", \
    "PORT: a..d; n: none, r: RTCM-104, m: the maker's format; ID: station identifier, 0..65535." \
    " Left out: FF for each part not given; no port asks for the setting in force.") \
  X(kDiff, "diff", handle_diff, link_unit, both, \
    "[l|o]", "correction option (Re)", \
    "l, o: the correction option 0 or 1. Left out, or another letter: asks for the option in " \
    "force.") \
  X(kVer, "ver", handle_ver, link_unit, both, \
    "", "link unit software version (Rf)", \
    "Takes no arguments.") \
  X(kPort, "port", handle_port, link_unit, both, \
    "[a|b]", "active control port (Rg)", \
    "a, b: control port A or B. Left out, or another letter: asks for the port in force.") \
  X(kCnfg, "cnfg", handle_cnfg, link_unit, both, \
    "[PORT BAUD 7|8 1|2 n|o|e]", "serial settings of a port (Rh)", \
    "PORT: a..d; BAUD: 300, 1200, 2400, 4800, 9600 or 19200 (another is 9600); 7|8 data bits; " \
    "1|2 stop bits; n|o|e parity. Left out (fewer than 5): asks for the settings in force.") \
  X(kSrd, "srd", handle_srd, link_unit, both, \
    "[MS]", "radio delay (Ri)", \
    "MS: radio delay in milliseconds, 0..65535. Left out: asks for the delay in force.") \
  X(kSrc, "src", handle_src, link_unit, both, \
    "[d|e [CHANNELS]]", "radio channels (Rj)", \
    "d: disable, e: enable the transmit channel; CHANNELS: 0..255. Left out: FF for each part " \
    "not given.") \
  X(kScs, "scs", handle_scs, link_unit, both, \
    "[g|m|f|u|s|e|p]", "coordinate system (Rk)", \
    "g: geodetic, m: local metres, f: local feet, u: UTM, s: state plane NAD27, e: ECEF, p: " \
    "state plane NAD83. Left out, or another letter: asks for the system in force.") \
  X(kLcsref, "lcsref", handle_lcsref, link_unit, both, \
    "[LAT(3) LON(3) HGT]", "local coordinate reference point (Rl)", \
    "LAT(3), LON(3): degrees, minutes, seconds, south and west negative; HGT: metres, to the " \
    "centimetre. Left out (fewer than 7): asks for the point in force.") \
  X(kEi, "ei", handle_ei, link_unit, both, \
    "[d|e|o]", "event input (Rm)", \
    "d: disabled, e: event output on request (emr), o: output on receipt. Left out, or another " \
    "letter: asks for the setting in force.") \
  X(kEmr, "emr", handle_emr, link_unit, both, \
    "", "event mark report (Rn)", \
    "Takes no arguments; asks for the last event mark.") \
  X(kEo, "eo", handle_eo, link_unit, both, \
    "[d | th|tl DATE(3) H M S MS | ph|pl LAT(3) LON(3) R]", "event output (Ro)", \
    "d: off; th|tl: at a time (active high or low): month, day, year, hour, minute, second, " \
    "millisecond; ph|pl: within R metres of a position LAT(3) LON(3). Left out: asks for the " \
    "setting in force.") \
  X(kCo, "co", handle_co, link_unit, both, \
    "[N l|h | lt|ht DATE(3) H M S | lp|hp LAT(3) LON(3) R]", "control output (Rp)", \
    "N: output number; l|h: low or high now; lt|ht: at month, day, year, hour, minute, second; " \
    "lp|hp: within R metres of LAT(3) LON(3). Left out: asks for output N's setting.") \
  X(kPop, "pop", handle_pop, link_unit, both, \
    "[PORT RATE FORMAT]", "position output of a port (Rq)", \
    "PORT: a..d; RATE: seconds between outputs, 0..255; FORMAT: position output format 0..10. " \
    "Left out (fewer than 3): asks for the settings in force.") \
  X(kNmea, "nmea", handle_nmea, link_unit, both, \
    "[gga gll rmc gsa]", "NMEA sentences (Rr)", \
    "Sentence names, any of gga gll rmc gsa (by their second letter). Left out, or none of " \
    "them: asks for the sentences in force.") \
  X(kSdop, "sdop", handle_sdop, link_unit, both, \
    "[PORT RATE n|r|m|d]", "differential output of a port (Rs)", \
    "PORT: a..d; RATE: seconds, 0..255; n: none, r: RTCM-104, m: the maker's format, d. Left " \
    "out (fewer than 3), or another letter: asks for the settings in force.") \
  X(kSrop, "srop", handle_srop, link_unit, both, \
    "[PORT RATE n|s|a]", "range output of a port (Rt)", \
    "PORT: a..d; RATE: seconds, 0..255; n: none, s: range, a: range ASCII. Left out (fewer than" \
    " 3), or another letter: asks for the settings in force.") \
  X(kSeop, "seop", handle_seop, link_unit, both, \
    "[PORT p|c]", "ephemeris output of a port (Ru)", \
    "PORT: a..d; p: polled, c: continuous. Left out (fewer than 2), or another letter: asks for" \
    " the setting in force.") \
  X(kSaop, "saop", handle_saop, link_unit, both, \
    "[PORT p|c]", "almanac output of a port (Rv)", \
    "PORT: a..d; p: polled, c: continuous. Left out (fewer than 2), or another letter: asks for" \
    " the setting in force.") \
  X(kPos6, "pos6", handle_pos6, link_unit, both, \
    "[RATE]", "link unit position output (Rw)", \
    "RATE: seconds between position outputs, 1..255; 0 sends one and stops the output. Left " \
    "out: 0, which stops it.") \
  X(kSpos, "spos", handle_spos, link_unit, both, \
    "", "link unit position (Rx)", \
    "Takes no arguments; asks once for the position.") \
  X(kEpos, "epos", handle_epos, link_unit, both, \
    "", "link unit extended position (Ry)", \
    "Takes no arguments; asks once for the extended position.") \
  X(kPd, "pd", handle_pd, link_unit, both, \
    "", "power down the link unit (Rz)", \
    "Takes no arguments. The link unit powers down.") \
  X(kMail, "mail", handle_mail, link_unit, both, \
    "then the text", "mail message (RB)", \
    "Takes no arguments; the next line typed is the text (40 characters).") \
  X(kHr, "hr", handle_hr, link_unit, both, \
    "[m|e]", "height reference: sea level or ellipsoid (RC)", \
    "m: heights above mean sea level, e: above the ellipsoid. Left out, or another letter: asks" \
    " for the reference in force.") \
  X(kUtm, "utm", handle_utm, link_unit, both, \
    "[ZONE]", "UTM zone (RD)", \
    "ZONE: UTM zone, 1..60. Left out: asks for the zone in force.") \
  X(kSpz, "spz", handle_spz, link_unit, both, \
    "[ZONE]", "state plane zone (RE)", \
    "ZONE: index of the state plane zone in the unit's zone table, 0..255. Left out: asks for " \
    "the zone in force.") \
  X(kAnt, "ant", handle_ant, link_unit, both, \
    "[M]", "antenna height (RF)", \
    "M: antenna height in whole metres, 0..255. Left out: 0.") \
  X(kMv, "mv", handle_mv, link_unit, both, \
    "[DEG]", "magnetic variance (RG)", \
    "DEG: magnetic variance in whole degrees, -128..127, east positive. Left out: 0.") \
  X(kRcss, "rcss", handle_rcss, link_unit, both, \
    "[CALLSIGN]", "radio call sign (RH)", \
    "CALLSIGN: up to 8 letters and digits. Left out, or none: asks for the call sign in force.") \
  X(kRcsx, "rcsx", handle_rcsx, link_unit, both, \
    "[d|e]", "call sign transmittal (RI)", \
    "d: disable, e: enable sending the call sign. Left out, or another letter: asks for the " \
    "setting in force.") \
  X(kPub, "pub", nullptr, local, both, \
    "", "messages published to the broker, dropped, connection (no message)", \
    "Takes no arguments.") \
  X(kHelp, "help", nullptr, local, both, \
    "[GROUP|WORD]", "list the keys and keywords in the right pane (no message)", \
    "GROUP: keys, position, selection, options, outputs, data, beacon, link, navigation, " \
    "console; WORD: any keyword. Left out: the first help page, then the next one each time.") \
  X(kServe, "serve", nullptr, local, both, \
    "", "NMEA clients and sentences, time samples and offset served (no message)", \
    "Takes no arguments. What is served is set by RXCONSOLE_NMEA and RXCONSOLE_NTP_SHM.") \
  X(kPage, "page", nullptr, local, both, \
    "KEY", "do what a function key does, on any terminal", \
    "KEY: the key's name (f1..f10, shift+f1, ctrl+f1..ctrl+f7) or its word: vis dop als " \
    "alm eph rng cor test alert event ext bcn bcndir nav cc1 cc2 sky track (help keys). Left " \
    "out: says so.") \
  X(kNtrip, "ntrip", nullptr, local, both, \
    "[on|off|table]", "NTRIP caster's corrections: stream, sent (no message)", \
    "off: end the connection; on: make it again at once; table: show the caster's source " \
    "table. Left out: the caster and mountpoint, bytes, messages by type, corrections sent, " \
    "their age and satellites, or why the stream does not flow. The caster is set by " \
    "RXCONSOLE_NTRIP.")
// clang-format on

namespace kw {
namespace position {
// Keeps the first field of a row and drops the other seven through the variadic parameter. The
// handler names are dropped here too, so they need no declaration at this point and the header
// does not depend on the handler headers. Each use ends with a comma, which is why end can follow
// the last row directly.
#define RX_KEYWORD_POSITION(constant, ...) constant,
// The enumerators count up from 0 in row order, and that is what turns a row's position into its
// code: quit is 0, time is the ninth row and gets 8, and ntrip gets 134. end comes after the last
// row and so equals the number of rows. The underlying type matches the int16_t that codes have
// elsewhere. A constant used in two rows would be declared twice and stop the build.
enum : int16_t { RX_KEYWORD_ROWS(RX_KEYWORD_POSITION) end };
#undef RX_KEYWORD_POSITION
}  // namespace position
// Gives each position a second name as a plain int16_t, for example kw::kTime with the value of
// position::kTime, 8. Callers then deal with the same type that lookup returns and KeywordRow
// stores, and not with an unnamed enum. The nested namespace is needed because both names are
// spelled alike and would clash in one scope. inline lets many source files include the
// definitions.
#define RX_KEYWORD_CODE(constant, ...) inline constexpr int16_t constant = position::constant;
// Expands to one constant per row, all usable in constant expressions such as case labels, array
// sizes and the assertions below. The macro is undefined right after its use, as is the one for
// the positions, so that neither name reaches the files that include this header. RX_KEYWORD_ROWS
// itself stays defined, because keyword_table.cpp expands it again with an entry macro of its own.
RX_KEYWORD_ROWS(RX_KEYWORD_CODE)
#undef RX_KEYWORD_CODE
}  // namespace kw

// Taken from the enum's end entry, so it follows the rows without being edited. It sizes
// kFullKeywordTable and present_, and it is the upper bound that contains tests. Valid codes are 0
// to kKeywordCount - 1, that is 0 to 134.
inline constexpr int kKeywordCount = kw::position::end;
// Makes a change in the number of rows a deliberate one: adding or losing a row stops the build
// until this number is changed as well. It does not look at order, so a row moved to another place
// passes here and is left to the next assertion.
static_assert(kKeywordCount == 135);
// Guards the codes of the first 130 rows. A row inserted anywhere before rcsx would push kRcsx to
// 130 and fail the test, and one placed between rcsx and pub would move kPub. Two earlier rows
// that trade places keep all three values, so the order inside that block has to be kept by hand.
// Words after help are not pinned.
static_assert(kw::kRcsx == 129 && kw::kPub == 130 && kw::kHelp == 131,
              "new keywords go after the 130 first");
// Code of the end entry "don't care", which no word equals.
inline constexpr int16_t kNoKeyword = kKeywordCount;

// An aggregate that keyword_table.cpp fills by position, so the order of the fields must stay the
// order in that file's entry macro. Exchanging two of the text fields would still compile, because
// they have the same type, and would show the wrong text. The row does not store the handler: the
// entry macro leaves it out, and keyword_handler finds it from the code.
struct KeywordRow {
  // Equal to the row's index in kFullKeywordTable, since both follow the order of the macro rows.
  // The methods use it directly as an index into present_, which is valid for that reason: the row
  // of mask has code 14 and its flag is present_[14].
  int16_t code;
  // The exact spelling that lookup compares, all in lower case, with digits or an underscore in a
  // few words such as pos6 and hr_mask. It must not contain a blank, colon, comma or slash,
  // because CommandWords::split cuts a line at those characters and the word could then never
  // arrive in one piece.
  const char* keyword;
  // Only groups the keywords for listings, through for_each_in. lookup and nearest do not read it,
  // so moving a row to another family changes where it is listed and leaves its code and its
  // recognition alone.
  KeywordFamily family;
  // Read when six_channel builds its table and turned into a flag there. After that the searches
  // consult present_ and not this field, so testing it directly says what a row allows and not
  // what a given table contains.
  KeywordEditions editions;
  // An empty string for words without arguments and never null, so test the length and not the
  // pointer. It is text for the operator and nothing parses it; the number of words a command
  // needs is tested in its handler, and the two have to be kept in step by hand.
  const char* arguments;
  // Never null or empty. The identifier in brackets is part of the text, as in "satellite
  // elevation mask angle (Ag)", and is not used to build the frame; the handler passes its own
  // letters to the encoder. If an identifier changes, this text has to be changed with it.
  const char* help;
  // Also filled in every row; words without arguments say so here. Long texts are written as
  // neighbouring literals that the compiler joins, so each piece needs its own blank at the break,
  // or two words run together. The text has no line breaks, which leaves the wrapping to whoever
  // shows it.
  const char* details;
};

// Defined once in keyword_table.cpp and shared by all tables. Its values are constants and are in
// place before any constructor of a global object runs, so a global KeywordTable may read it. Rows
// live as long as the program, which makes it fine to keep a pointer to one. A valid code is also
// the index: kFullKeywordTable[kw::kDate] is the row of date.
extern const std::array<KeywordRow, kKeywordCount> kFullKeywordTable;

// The keywords of one program.
class KeywordTable {
 public:
  // Sets the flag of each of the kKeywordCount codes, 135 at present. six_channel starts from the
  // same state and clears the flags of the full_only rows, so a new row is known to both programs
  // unless its edition says otherwise.
  KeywordTable();  // the full program: all 132 keywords
  // The six-channel program: without the rows of the full program only (120 keywords).
  static KeywordTable six_channel();

  // Code of the first entry equal to the word (exact, case-sensitive), or kNoKeyword.
  int16_t lookup(std::string_view word) const;
  // The keywords nearest to a word that is none (a letter wrong, missing, added, or two
  // swapped: "maks" gives mask), at most `most`, nearest first and in table order among
  // equals; none when no keyword is that close (one edit for words of up to three
  // letters, two for longer ones).
  std::vector<int16_t> nearest(std::string_view word, size_t most) const;
  // The bounds are tested before the array is read, so a code may be passed here unchecked. A
  // negative value and kNoKeyword give false, as does a full_only code in a six-channel table:
  // contains(kw::kCom) is true for the full program and false for the other, although the code 7
  // exists in both.
  bool contains(int16_t code) const { return code >= 0 && code < kKeywordCount && present_[code]; }
  // Counts the flags on each call and keeps no total, so it follows the rows by itself. The full
  // program gives 135. Twelve rows are marked full_only, which makes it 123 for the six-channel
  // one. It is no upper bound for codes: ntrip has code 134 in both programs, so loops over codes
  // must run to kKeywordCount.
  int size() const;

  // Calls visit(const KeywordRow&) for the keywords of one family that this program
  // knows, in table order (for a help page).
  template <typename Visit>
  void for_each_in(KeywordFamily family, Visit visit) const {
    // Goes through the whole table, since the rows of a family may lie apart. For the options
    // family of the full program the visits are almhold, ion, fix, ephhold, aptype, corthr, align
    // and dto, in that order. A family without a known word gives no call at all, so a caller that
    // prints a heading has to allow for an empty group.
    for (const KeywordRow& row : kFullKeywordTable) {
      // row.code needs no range test because it comes from the table itself. The visitor receives
      // a reference to the shared row and not to a temporary, so it may store the address. Its
      // return value is ignored, which means that it cannot end the walk early.
      if (row.family == family && present_[row.code]) visit(row);
    }
  }

 private:
  // One flag per code, true when this program knows the word. The braces start all flags at false,
  // and the constructor then sets them, so six_channel only has to clear some. Codes are never
  // renumbered when a word is absent: its flag is off and the rows behind it keep their places.
  // The array is held by value, so a copied table is independent of its source.
  std::array<bool, kKeywordCount> present_{};
};

}  // namespace rx
