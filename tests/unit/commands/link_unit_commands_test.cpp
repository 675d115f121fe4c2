// Link-unit commands: command lines to the P- and R-family frames they build, what they
// store in the operator's link-unit settings, and the two steps of the user and mail messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/link_unit_handlers.h"
#include "link/frame.h"
#include "model/model.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// One command line and the frame it must build, in a fresh console unless `before`
// names a line given to the same handler first. `check` looks at what was stored.
struct LinkCase {
  const char* line;
  // Given beside the line, so a row pairs a keyword with its handler itself.
  CommandHandler handler;
  // The two id characters of the frame. Case matters: hr builds `RC` while dla builds `Rc`.
  const char* id;
  // Hex of the bytes between id and checksum, separated by single spaces. An empty string means a
  // message without payload.
  const char* payload;
  // A plain function pointer, so the lambdas in the tables cannot capture anything. Both
  // parameters come from the same bench: the second is the `link_unit` member of the first.
  void (*check)(const CommandSettings&, const LinkUnitSettings&) = nullptr;
  // Last in the struct, so a row that needs an earlier line but no check has to write `nullptr` in
  // between.
  const char* before = nullptr;
};

void run_link_cases(std::span<const LinkCase> cases) {
  for (const LinkCase& c : cases) {
    // The trace names both lines when there are two, for example "srci 1 e 2 then srci 9".
    SCOPED_TRACE(c.before ? std::string(c.before) + " then " + c.line : std::string(c.line));
    // Constructed inside the loop, so settings stored by one row cannot leak into the next and
    // rows may be reordered freely.
    CommandBench bench;
    // The frame of the first line is dropped. It is run for what it leaves in the bench's
    // settings.
    if (c.before) bench.run(c.handler, c.before);
    // An EXPECT rather than an ASSERT, so a wrong frame still lets the check and the remaining
    // rows run.
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
    if (c.check) c.check(bench.settings, bench.settings.link_unit);
  }
}

// Numbers go high byte first: 513 is 0x0201 and goes as 02 01, and 65537 is 0x10001, of which 00
// 01 remains. The form sent without a usable argument differs by command: sposr and eposr send FF
// FF, umrr sends 00 00. In srci an unknown letter turns just the switch byte into FF, while the
// number and the last byte still go as typed.
const LinkCase kPositionAndMessageRequests[] = {
    {"sposr 513", handle_sposr, "Pa", "02 01",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.destination_id, 513); }},
    {"sposr 65537", handle_sposr, "Pa", "00 01"},  // low 16 bits
    {"sposr", handle_sposr, "Pa", "FF FF"},
    {"sposr 1 2", handle_sposr, "Pa", "FF FF",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.destination_id, 7); },
     "sposr 7"},
    {"eposr 7", handle_eposr, "Pb", "00 07"},
    {"eposr", handle_eposr, "Pb", "FF FF"},
    {"umrr 300", handle_umrr, "Pe", "01 2C",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.mail_destination, 300); }},
    {"umrr", handle_umrr, "Pe", "00 00"},
    {"umrr 1 2", handle_umrr, "Pe", "00 00"},
    // srci has no query form: what is not given goes as FF, the switch keeps its value.
    {"srci 5 d 3", handle_srci, "Pd", "00 05 00 03"},
    {"srci", handle_srci, "Pd", "FF FF 01 FF",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // A bare srci overwrites the stored destination and last value with FF, here 1 and 2,
       // whereas a sposr query leaves its stored destination as it was.
       EXPECT_EQ(u.mail_destination, 0xFFFF);
       EXPECT_EQ(u.receive_transmit, 0xFF);
     },
     "srci 1 e 2"},
    {"srci 9", handle_srci, "Pd", "00 09 01 FF", nullptr, "srci 1 e 2"},
    {"srci 9 x 1", handle_srci, "Pd", "00 09 FF 01"},
};

TEST(LinkUnitCommands, RequestPositionsAndMessagesThroughTheDataLink) {
  run_link_cases(kPositionAndMessageRequests);
}

// The nmea byte is a sum of bits: gga alone gives 80 and gga with rmc gives A0, so rmc is 20; gll
// and gsa together give 50. Without a known name 80 is sent, the same byte as for gga, and the
// stored formats stay. The fallback byte is not uniform in this table: pos6, ant and mv send 00
// without an argument, where utm and spz send FF. src judges its two arguments separately, so `src
// d` gives 00 FF.
const LinkCase kUnitSettings[] = {
    {"setid 12", handle_setid, "Ra", "00 0C",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.unit_id, 12); }},
    {"setid 12 13", handle_setid, "Ra", "FF FF"},
    {"setid", handle_setid, "Ra", "FF FF",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.unit_id, 12); },
     "setid 12"},
    {"dcmode d", handle_dcmode, "Rb", "00"},
    {"dcmode enable", handle_dcmode, "Rb", "01"},
    {"dcmode x", handle_dcmode, "Rb", "FF"},
    {"dcmode e e", handle_dcmode, "Rb", "FF"},
    {"diff l", handle_diff, "Re", "00"},
    {"diff o", handle_diff, "Re", "01",
     [](const CommandSettings& s, const LinkUnitSettings&) {
       // Reads the field through the whole settings object; it is the same field the other rows
       // reach through `u`.
       EXPECT_EQ(s.link_unit.correction_option, 1);
     }},
    {"diff", handle_diff, "Re", "FF"},
    {"port a", handle_port, "Rg", "00"},
    {"port b", handle_port, "Rg", "01",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.control_port, 1); }},
    {"port c", handle_port, "Rg", "FF"},
    {"srd 250", handle_srd, "Ri", "00 FA",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.radio_delay, 250); }},
    {"srd", handle_srd, "Ri", "FF FF"},
    {"src e 2", handle_src, "Rj", "01 02"},
    {"src d", handle_src, "Rj", "00 FF"},
    {"src x 1", handle_src, "Rj", "FF 01"},
    {"src", handle_src, "Rj", "FF FF"},
    {"ei d", handle_ei, "Rm", "00"},
    {"ei e", handle_ei, "Rm", "01"},
    {"ei o", handle_ei, "Rm", "02",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.event_input, 2); }},
    {"ei x", handle_ei, "Rm", "FF"},
    {"nmea gga rmc", handle_nmea, "Rr", "A0",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.nmea_formats, 0xA0); }},
    {"nmea gll gsa", handle_nmea, "Rr", "50"},
    {"nmea gga xyz", handle_nmea, "Rr", "80"},  // unknown names add nothing
    {"nmea xyz", handle_nmea, "Rr", "80",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.nmea_formats, 0x50); },
     "nmea gll gsa"},
    {"nmea", handle_nmea, "Rr", "80"},
    {"pos6 5", handle_pos6, "Rw", "05",
     [](const CommandSettings& s, const LinkUnitSettings&) {
       EXPECT_EQ(s.link_unit.lu_position_rate, 5);
     }},
    {"pos6", handle_pos6, "Rw", "00"},
    {"hr m", handle_hr, "RC", "00"},
    {"hr e", handle_hr, "RC", "01",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.height_reference, 1); }},
    {"hr x", handle_hr, "RC", "FF"},
    {"utm 11", handle_utm, "RD", "0B",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.utm_zone, 11); }},
    {"utm", handle_utm, "RD", "FF"},
    {"spz 40", handle_spz, "RE", "28",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.state_plane_zone, 40); }},
    {"spz 1 2", handle_spz, "RE", "FF"},
    {"ant 3", handle_ant, "RF", "03",
     [](const CommandSettings&, const LinkUnitSettings& u) { EXPECT_EQ(u.antenna_height, 3); }},
    {"ant", handle_ant, "RF", "00"},
    {"mv -13", handle_mv, "RG", "F3",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // The stored value keeps its sign, although the byte on the wire is F3, which is 256 - 13 =
       // 243.
       EXPECT_EQ(u.magnetic_variance, -13);
     }},
    {"mv", handle_mv, "RG", "00"},
    {"rcss k7abc", handle_rcss, "RH", "6B 37 61 62 63 20 20 20",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // The length 8 is given explicitly, so the three padding spaces count as part of the stored
       // sign and no terminator is relied on.
       EXPECT_EQ(std::string_view(u.call_sign.data(), 8), "k7abc   ");
     }},
    {"rcss abcdefghij", handle_rcss, "RH", "61 62 63 64 65 66 67 68"},  // at most 8
    {"rcss ab-cd", handle_rcss, "RH", "61 62 20 20 20 20 20 20"},       // leading letters only
    // A shorter sign replaces the whole of the earlier one.
    {"rcss w1", handle_rcss, "RH", "77 31 20 20 20 20 20 20", nullptr, "rcss abcdefgh"},
    {"rcss -abc", handle_rcss, "RH", "FF FF FF FF FF FF FF FF"},
    {"rcss ab cd", handle_rcss, "RH", "FF FF FF FF FF FF FF FF"},
    {"rcsx d", handle_rcsx, "RI", "00"},
    {"rcsx e", handle_rcsx, "RI", "01"},
    {"rcsx", handle_rcsx, "RI", "FF"},
};

TEST(LinkUnitCommands, SetAndQueryTheUnitSettings) {
  run_link_cases(kUnitSettings);
}

// With no payload a frame is 7 bytes long: two 40 bytes, the two id characters, the checksum, CR
// and LF.
const LinkCase kBareRequests[] = {
    {"ver", handle_ver, "Rf", ""},     {"ver 1 2", handle_ver, "Rf", ""},  // arguments are ignored
    {"emr", handle_emr, "Rn", ""},     {"spos", handle_spos, "Rx", ""},
    {"epos x", handle_epos, "Ry", ""}, {"pd", handle_pd, "Rz", ""},
};

TEST(LinkUnitCommands, SendTheirBareRequests) {
  run_link_cases(kBareRequests);
}

// The first byte is 00, 01 or 02 for d, e and s, the second is the time: 45 is 2D, 30 is 1E and
// the default 20 is 14. An unknown letter or a surplus argument turns both bytes into FF.
const LinkCase kDataLinkAlarm[] = {
    {"dla e", handle_dla, "Rc", "01 14"},
    {"dla s 45", handle_dla, "Rc", "02 2D",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       EXPECT_EQ(u.link_alarm_mode, 2);
       EXPECT_EQ(u.link_alarm_time, 45);
     }},
    {"dla e 30", handle_dla, "Rc", "01 1E"},
    // Disabling takes no time; the time falls back to 20.
    {"dla d 45", handle_dla, "Rc", "00 14"},
    // Without a time the default 20 replaces the earlier one.
    {"dla e", handle_dla, "Rc", "01 14", nullptr, "dla s 45"},
    {"dla x", handle_dla, "Rc", "FF FF"},
    {"dla", handle_dla, "Rc", "FF FF"},
    {"dla e 30 1", handle_dla, "Rc", "FF FF",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // The refused line had a valid letter and time, yet neither was stored: mode 2 and time 45
       // are still those of `dla s 45`.
       EXPECT_EQ(u.link_alarm_mode, 2);
       EXPECT_EQ(u.link_alarm_time, 45);
     },
     "dla s 45"},
};

TEST(LinkUnitCommands, SetTheDataLinkAlarm) {
  run_link_cases(kDataLinkAlarm);
}

// Port letters a to d become 0 to 3. The second cnfg byte packs the rest: the high half is the
// rate (300, 1200, 2400, 4800, 9600, 19200 as 0 to 5), 8 is added for eight data bits, 4 for two
// stop bits, and 0, 1 or 2 for parity n, o or e. So `19200 7 2 e` is 50 + 4 + 2 = 56 and `9600 8 1
// n` is 40 + 8 = 48, in hex. An unknown format letter in dip costs its own byte alone, while in
// sdop, srop and seop an unknown letter turns the whole payload into FF.
const LinkCase kPortCommands[] = {
    {"dip c", handle_dip, "Rd", "02 FF FF FF"},
    {"dip c r 100", handle_dip, "Rd", "02 01 00 64",
     [](const CommandSettings& s, const LinkUnitSettings&) {
       EXPECT_EQ(s.link_unit.port_request.port, 2);
       // The format letter r, stored as the number that is sent.
       EXPECT_EQ(s.link_unit.port_request.value_1, 1);
       // Kept as one number, though it takes two payload bytes, 00 64.
       EXPECT_EQ(s.link_unit.port_request.port_id, 100);
     }},
    {"dip a m", handle_dip, "Rd", "00 02 FF FF"},
    {"dip d n 7", handle_dip, "Rd", "03 00 00 07"},
    {"dip b z 5", handle_dip, "Rd", "01 FF 00 05"},  // unknown format goes as FF
    // A port alone sends FF for what it does not give, not the earlier values.
    {"dip b", handle_dip, "Rd", "01 FF FF FF", nullptr, "dip c r 100"},
    {"dip x", handle_dip, "Rd", "FF FF FF FF"},
    {"dip x r 100", handle_dip, "Rd", "FF FF FF FF"},
    {"dip", handle_dip, "Rd", "FF FF FF FF"},
    {"dip a n 1 2", handle_dip, "Rd", "FF FF FF FF"},
    {"cnfg b 9600 8 1 n", handle_cnfg, "Rh", "01 48"},
    {"cnfg a 19200 7 2 e", handle_cnfg, "Rh", "00 56"},
    {"cnfg d 300 8 1 o", handle_cnfg, "Rh", "03 09"},
    {"cnfg c 1200 7 1 n", handle_cnfg, "Rh", "02 10"},
    {"cnfg a 2400 8 2 n", handle_cnfg, "Rh", "00 2C"},
    {"cnfg b 4800 8 1 e", handle_cnfg, "Rh", "01 3A"},
    {"cnfg a 57600 8 1 n", handle_cnfg, "Rh", "00 48"},  // any other rate is 9600
    {"cnfg a 9600 8 1", handle_cnfg, "Rh", "FF FF"},
    {"cnfg a 9600 8 1 n x", handle_cnfg, "Rh", "FF FF"},
    {"cnfg x 9600 8 1 n", handle_cnfg, "Rh", "FF FF"},
    {"pop a 5 3", handle_pop, "Rq", "00 05 03",
     [](const CommandSettings& s, const LinkUnitSettings&) {
       // pop stores its first number in the same `value_1` that dip uses for its format, so either
       // command overwrites what the other left there.
       EXPECT_EQ(s.link_unit.port_request.value_1, 5);
       EXPECT_EQ(s.link_unit.port_request.value_2, 3);
     }},
    {"pop d 1 10", handle_pop, "Rq", "03 01 0A"},
    {"pop a 5", handle_pop, "Rq", "FF FF FF"},
    {"pop e 5 3", handle_pop, "Rq", "FF FF FF"},
    {"sdop b 10 n", handle_sdop, "Rs", "01 0A 00"},
    {"sdop b 10 r", handle_sdop, "Rs", "01 0A 01"},
    {"sdop b 10 m", handle_sdop, "Rs", "01 0A 02"},
    {"sdop b 10 d", handle_sdop, "Rs", "01 0A 03"},
    {"sdop b 10 x", handle_sdop, "Rs", "FF FF FF"},
    {"sdop b 10", handle_sdop, "Rs", "FF FF FF"},
    {"srop c 1 n", handle_srop, "Rt", "02 01 00"},
    {"srop c 1 s", handle_srop, "Rt", "02 01 01"},
    {"srop c 1 a", handle_srop, "Rt", "02 01 02"},
    {"srop c 1 r", handle_srop, "Rt", "FF FF FF"},
    {"seop d c", handle_seop, "Ru", "03 01"},
    {"seop a p", handle_seop, "Ru", "00 00"},
    {"seop d x", handle_seop, "Ru", "FF FF"},
    {"seop d", handle_seop, "Ru", "FF FF"},
    {"saop b c", handle_saop, "Rv", "01 01"},
    {"saop b c c", handle_saop, "Rv", "FF FF"},
    {"saop z c", handle_saop, "Rv", "FF FF"},
};

TEST(LinkUnitCommands, ConfigureTheSerialPorts) {
  run_link_cases(kPortCommands);
}

// Angles go as signed 32-bit thousandths of an arc second. The eo mode byte is 1 for th, 2 for ph,
// 3 for tl and 4 for pl; for co it is 0 for l, 1 for h, 2 for lt, 3 for ht, 4 for lp and 5 for hp.
// The time and position forms fill the same space: an eo position takes 4 + 4 + 2 bytes, an eo
// time takes 9 and one zero, and a co time takes 7 and three zeros. An incomplete lcsref sends 7F
// FF FF FF three times instead of FF bytes.
const LinkCase kReferenceAndOutputs[] = {
    {"lcsref 33 30 0 -117 15 30.5 123.45", handle_lcsref, "Rl",
     "07 30 35 C0 E6 D6 CC BC 00 00 30 39",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // 33 degrees 30 minutes are 33 * 3600 + 30 * 60 = 120,600 seconds, times 1000.
       EXPECT_EQ(u.lu_ref_latitude, 120'600'000);
       // The minus sign of the degrees covers minutes and seconds too: 117 * 3600 + 15 * 60 + 30.5
       // = 422,130.5 seconds, times 1000 and negated.
       EXPECT_EQ(u.lu_ref_longitude, -422'130'500);
       // Heights are kept in hundredths: 123.45 becomes 12345, which is 30 39 in hex.
       EXPECT_EQ(u.lu_ref_height, 12345);
     }},
    {"lcsref 0 0 0 0 0 0 -12.5", handle_lcsref, "Rl", "00 00 00 00 00 00 00 00 FF FF FB 1E"},
    {"lcsref 33 30 0 -117 15 30", handle_lcsref, "Rl", "7F FF FF FF 7F FF FF FF 7F FF FF FF"},
    {"eo th 12 31 1994 23 59 58 500", handle_eo, "Ro", "01 0C 1F 07 CA 17 3B 3A 01 F4 00"},
    {"eo tl 1 2 1995 3 4 5 6", handle_eo, "Ro", "03 01 02 07 CB 03 04 05 00 06 00"},
    {"eo ph 33 30 0 -117 15 30 1000", handle_eo, "Ro", "02 07 30 35 C0 E6 D6 CE B0 03 E8",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       EXPECT_EQ(u.event_output_mode, 2);
       EXPECT_EQ(u.eo_latitude, 120'600'000);
       // The radius is not scaled: 1000 goes as 03 E8.
       EXPECT_EQ(u.eo_radius, 1000);
     }},
    {"eo pl 33 30 0 -117 15 30 1000", handle_eo, "Ro", "04 07 30 35 C0 E6 D6 CE B0 03 E8"},
    // Disabling keeps the earlier time, which the next timed request may reuse.
    {"eo d", handle_eo, "Ro", "00 FF FF FF FF FF FF FF FF FF FF",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // Replaces the mode 1 that the th line stored.
       EXPECT_EQ(u.event_output_mode, 0);
       EXPECT_EQ(u.eo_year, 1994);
     },
     "eo th 12 31 1994 23 59 58 500"},
    {"eo disable 1 2 3 4 5 6 7", handle_eo, "Ro", "00 FF FF FF FF FF FF FF FF FF FF"},
    {"eo x 1 2 3 4 5 6 7", handle_eo, "Ro", "FF FF FF FF FF FF FF FF FF FF FF"},
    {"eo th 12 31 1994", handle_eo, "Ro", "FF FF FF FF FF FF FF FF FF FF FF"},
    {"eo th", handle_eo, "Ro", "FF FF FF FF FF FF FF FF FF FF FF"},
    {"eo", handle_eo, "Ro", "FF FF FF FF FF FF FF FF FF FF FF"},
    {"co 2 lt 1 2 1995 3 4 5", handle_co, "Rp", "02 02 01 02 07 CB 03 04 05 00 00 00",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       EXPECT_EQ(u.control_output_mode, 2);
       EXPECT_EQ(u.co_year, 1995);
       EXPECT_EQ(u.co_second, 5);
     }},
    {"co 1 ht 12 31 1994 23 59 58", handle_co, "Rp", "01 03 0C 1F 07 CA 17 3B 3A 00 00 00"},
    {"co 3 hp 33 30 0 -117 15 30 500", handle_co, "Rp", "03 05 07 30 35 C0 E6 D6 CE B0 01 F4"},
    {"co 3 lp 33 30 0 -117 15 30 500", handle_co, "Rp", "03 04 07 30 35 C0 E6 D6 CE B0 01 F4"},
    {"co 1 h", handle_co, "Rp", "01 01 FF FF FF FF FF FF FF FF FF FF"},
    {"co 4 l 9 9 9", handle_co, "Rp", "04 00 FF FF FF FF FF FF FF FF FF FF"},
    {"co 2 lt", handle_co, "Rp", "02 FF FF FF FF FF FF FF FF FF FF FF"},
    {"co 2 lt 1 2 1995 3 4", handle_co, "Rp", "02 FF FF FF FF FF FF FF FF FF FF FF"},
    {"co 3 hp 33 30 0 -117 15 30", handle_co, "Rp", "03 FF FF FF FF FF FF FF FF FF FF FF"},
    {"co 2 hx", handle_co, "Rp", "02 FF FF FF FF FF FF FF FF FF FF FF"},
    {"co 5", handle_co, "Rp", "05 FF FF FF FF FF FF FF FF FF FF FF",
     [](const CommandSettings&, const LinkUnitSettings& u) {
       // The number of a query is stored even though its mode is not. A later bare co can
       // therefore name output 5.
       EXPECT_EQ(u.control_output_number, 5);
       EXPECT_EQ(u.control_output_mode, 1);  // a query leaves the mode alone
     },
     "co 1 h"},
    // Without a number, or with too many arguments, the query names the last output.
    {"co", handle_co, "Rp", "07 FF FF FF FF FF FF FF FF FF FF FF", nullptr, "co 7 h"},
    {"co 1 h 1 2 3 4 5 6 7 8", handle_co, "Rp", "07 FF FF FF FF FF FF FF FF FF FF FF", nullptr,
     "co 7 h"},
};

TEST(LinkUnitCommands, SetTheReferencePointAndTheOutputs) {
  run_link_cases(kReferenceAndOutputs);
}

// Each message's whole length on the wire, for one line that sets it.
struct LengthCase {
  const char* line;
  CommandHandler handler;
  // The 7 bytes around the payload plus the payload itself: rcss has 8 and makes 15, lcsref has 12
  // and makes 19.
  uint16_t length;
};

// eo and co appear in several forms because their length must not depend on the form: 11 payload
// bytes make 18 and 12 make 19, whether they hold a time, a position or FF filling.
const LengthCase kLengths[] = {
    {"sposr 1", handle_sposr, 9},
    {"eposr 1", handle_eposr, 9},
    {"srci 1 e 2", handle_srci, 11},
    {"umrr 1", handle_umrr, 9},
    {"setid 1", handle_setid, 9},
    {"dcmode e", handle_dcmode, 8},
    {"dla e", handle_dla, 9},
    {"dip a n 1", handle_dip, 11},
    {"diff o", handle_diff, 8},
    {"ver", handle_ver, 7},
    {"port a", handle_port, 8},
    {"cnfg a 9600 8 1 n", handle_cnfg, 9},
    {"srd 1", handle_srd, 9},
    {"src e 1", handle_src, 9},
    {"lcsref 1 2 3 4 5 6 7", handle_lcsref, 19},
    {"ei e", handle_ei, 8},
    {"emr", handle_emr, 7},
    {"eo ph 1 2 3 4 5 6 7", handle_eo, 18},
    {"eo th 1 2 3 4 5 6 7", handle_eo, 18},
    {"eo d", handle_eo, 18},
    {"co 1 h", handle_co, 19},
    {"co 1 ht 1 2 3 4 5 6", handle_co, 19},
    {"co 1 hp 1 2 3 4 5 6 7", handle_co, 19},
    {"pop a 1 1", handle_pop, 10},
    {"nmea gga", handle_nmea, 8},
    {"sdop a 1 r", handle_sdop, 10},
    {"srop a 1 s", handle_srop, 10},
    {"seop a c", handle_seop, 9},
    {"saop a c", handle_saop, 9},
    {"pos6 1", handle_pos6, 8},
    {"spos", handle_spos, 7},
    {"epos", handle_epos, 7},
    {"pd", handle_pd, 7},
    {"hr e", handle_hr, 8},
    {"utm 1", handle_utm, 8},
    {"spz 1", handle_spz, 8},
    {"ant 1", handle_ant, 8},
    {"mv 1", handle_mv, 8},
    {"rcss k7abc", handle_rcss, 15},
    {"rcsx e", handle_rcsx, 8},
};

TEST(LinkUnitCommands, BuildFramesOfTheirMessageLengths) {
  for (const LengthCase& c : kLengths) {
    CommandBench bench;
    // The returned hex is not needed here; the run leaves the frame's length in the bench, so it
    // has to come before the comparison.
    bench.run(c.handler, c.line);
    EXPECT_EQ(bench.length, c.length) << c.line;
  }
}

// The two steps of `umpx` and `mail`, as the dispatcher runs them: the keyword line
// (argument step), then the message line, of which the first 40 characters arrive as the
// message text (the line's CR and zeros after a short line).
class MessageBench {
 public:
  // Settings and model live as long as the bench, while the frame writer and the context are
  // rebuilt for every step. What the argument step leaves for the message step is carried here,
  // and tests read it directly.
  CommandSettings settings;
  std::unique_ptr<Model> model = std::make_unique<Model>();

  // Returns the handler's byte count, which is 0 for umpx because nothing goes out until the
  // message line arrives. Mail has no such step in these tests.
  uint16_t arguments(std::string_view line) {
    // The CR is added here, so callers pass the line as typed without it.
    words_.split(std::string(line) + "\r");
    FrameWriter frame(buffer_);
    CommandContext context{words_, settings, *model, frame};
    return handle_umpx_arguments(context);
  }

  // The message line goes to `handler` with word 0 replaced by its keyword.
  std::string message(CommandHandler handler, std::string_view typed,
                      std::string_view text_override = {}) {
    // Zeroed first, which supplies the zeros after a short line.
    std::array<char, 40> text{};
    const std::string line = std::string(typed) + "\r";
    // `copy` stops at 40 characters and adds no terminator. For a 40-character line the CR is the
    // 41st and is left out.
    line.copy(text.data(), text.size());
    // The words of the message line replace those of the argument line, so a handler can no longer
    // read the destination or mode from them.
    words_.split(line);
    // A fill that is neither zero nor left over from an earlier frame: a byte the handler counts
    // but does not write shows up as EE.
    buffer_.fill(0xEE);
    FrameWriter frame(buffer_);
    CommandContext context{words_, settings, *model, frame};
    // The view points into the local `text` or the caller's override, so it is valid just for this
    // call. An empty override means none was given, so an empty message text cannot be passed this
    // way.
    const std::string_view view =
        text_override.empty() ? std::string_view(text.data(), text.size()) : text_override;
    // Both texts are set to the same view, which lets one helper serve handle_umpx and handle_mail
    // alike.
    context.user_message_text = view;
    context.mail_message_text = view;
    const uint16_t length = handler(context);
    // Converts the counted bytes into a string of its own, so the result survives the next
    // message, which refills the buffer.
    return hex_bytes(std::span<const uint8_t>(buffer_.data(), length));
  }

 private:
  // Shared by both steps and split anew in each.
  CommandWords words_;
  TransmitBuffer buffer_{};
};

// The 40 text bytes of a typed line: its characters, CR, then zeros.
std::string text_hex(std::string_view typed) {
  // Builds the expected text apart from `MessageBench::message`, so the two do not share a mistake
  // in padding.
  std::array<uint8_t, 40> bytes{};
  for (size_t i = 0; i < typed.size() && i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(typed[i]);
  }
  // With 39 characters the CR lands in the last byte. With 40 there is no room, and the index
  // would lie past the array.
  if (typed.size() < bytes.size()) bytes[typed.size()] = 0x0D;
  return hex_bytes(bytes);
}

struct UserMessageCase {
  const char* arguments;
  const char* typed;
  const char* head;  // the three bytes before the text
};

// 258 is 0x0102, and the letters a, b and d give modes 00, 01 and 02. Destination 65535 looks like
// the FF FF of a query, so there the mode byte alone tells the two apart. In the query form the
// typed destination 7 is not sent either.
const UserMessageCase kUserMessages[] = {
    {"umpx 258 b", "Hello, Base", "01 02 01"},
    {"umpx 7 a", "x", "00 07 00"},
    {"umpx 65535 d", "", "FF FF 02"},
    // Wrong letters and counts ask for the query form; the text still goes.
    {"umpx 7 c", "Hello", "FF FF FF"},
    {"umpx 7", "Hello", "FF FF FF"},
    {"umpx", "Hello", "FF FF FF"},
    {"umpx 7 a b", "Hello", "FF FF FF"},
    // Exactly 40 characters: no terminator in the text.
    {"umpx 1 a", "0123456789012345678901234567890123456789", "00 01 00"},
};

TEST(UmpxCommand, SendsTheMessageLineAfterItsArguments) {
  for (const UserMessageCase& c : kUserMessages) {
    SCOPED_TRACE(std::string(c.arguments) + " / " + c.typed);
    MessageBench bench;
    // Zero bytes: the argument line alone sends nothing.
    EXPECT_EQ(bench.arguments(c.arguments), 0);
    const std::string frame = bench.message(handle_umpx, c.typed);
    EXPECT_EQ(frame, frame_text("Pc", std::string(c.head) + " " + text_hex(c.typed)));
    // 7 bytes around the payload, 3 of head and 40 of text. The hex has two digits a byte and a
    // space between bytes, hence 50 * 3 - 1 characters.
    EXPECT_EQ(frame.size(), 50u * 3 - 1);  // 50 bytes
  }
}

TEST(UmpxCommand, AQueryAsksOnlyForTheMessageItBelongsTo) {
  // One bench for all three messages, since the test is about what passes from one to the next.
  MessageBench bench;
  bench.arguments("umpx 258 b");
  bench.message(handle_umpx, "first");
  // The same field that umrr and srci store, so these commands overwrite each other's destination.
  EXPECT_EQ(bench.settings.link_unit.mail_destination, 258);
  EXPECT_EQ(bench.settings.link_unit.user_message_mode, 1);

  // z is no mode letter, so the head becomes FF FF FF and the typed 9 is not sent.
  bench.arguments("umpx 9 z");
  EXPECT_EQ(bench.message(handle_umpx, "second"),
            frame_text("Pc", "FF FF FF " + text_hex("second")));
  // The mode is not replaced by an unknown letter; the next message is no query.
  EXPECT_EQ(bench.settings.link_unit.user_message_mode, 1);
  // Valid arguments after a query must give a normal head again: 9 as 00 09 and d as 02.
  bench.arguments("umpx 9 d");
  EXPECT_EQ(bench.message(handle_umpx, "third"), frame_text("Pc", "00 09 02 " + text_hex("third")));
}

TEST(UmpxCommand, PadsAShortMessageTextWithZeros) {
  MessageBench bench;
  bench.arguments("umpx 1 a");
  // The head 00 01 00 is followed by 61 62, the characters of "ab".
  std::string payload = "00 01 00 61 62";
  // 2 characters and 38 zeros make the 40 text bytes. No CR is among them, since the override does
  // not contain one.
  for (int i = 0; i < 38; ++i) payload += " 00";
  // "ignored" reaches the handler as words and must not appear in the frame; the text comes from
  // the override.
  EXPECT_EQ(bench.message(handle_umpx, "ignored", "ab"), frame_text("Pc", payload));
}

TEST(MailCommand, SendsTheFortyBytesOfTheMessageLine) {
  // A short line with CR and zeros, an empty line whose text starts with the CR, and a line of
  // exactly 40 characters that leaves no room for it.
  const char* kTyped[] = {"Meet at the gate", "", "0123456789012345678901234567890123456789"};
  for (const char* typed : kTyped) {
    SCOPED_TRACE(typed);
    MessageBench bench;
    // No argument step comes first: mail sends the text without head bytes, so there is no
    // destination or mode to prepare.
    const std::string frame = bench.message(handle_mail, typed);
    EXPECT_EQ(frame, frame_text("RB", text_hex(typed)));
    // 40 bytes of text and the 7 around them, 3 fewer than a umpx frame because there is no head.
    EXPECT_EQ(frame.size(), 47u * 3 - 1);  // 47 bytes
  }
}

}  // namespace
}  // namespace rx::testing
