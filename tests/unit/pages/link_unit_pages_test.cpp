// The link unit's response lines, position pages, event line and zone names.
#include "pages/link_unit_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "model/link_unit_records.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;
using testing::response_rows;

// Angles as the link unit sends them, in milliarcseconds.
constexpr int32_t mas(int degrees, int minutes, double seconds) {
  // The sign sits on the degrees alone and is set aside while the parts are added, so minutes and
  // seconds move the angle away from zero. mas(-33, 52, 10.123) sums 118800 + 3120 + 10.123 =
  // 121930.123 seconds and returns -121930123. An angle between -1 and 0 degrees cannot be
  // written, because an integer 0 carries no sign.
  const double magnitude = ((degrees < 0 ? -degrees : degrees) * 3600.0 + minutes * 60.0 + seconds);
  // The cast cuts toward zero, so half a unit is added away from zero first to round to the
  // nearest milliarcsecond. Without it, a product such as 10122.9999 would lose a whole unit. Even
  // 180 degrees, 648000000, fits in int32_t.
  return static_cast<int32_t>((degrees < 0 ? -magnitude : magnitude) * 1000.0 +
                              (degrees < 0 ? -0.5 : 0.5));
}

// Fills the field with NULs first, so a short text is followed by terminators up to the end of the
// field.
void set_text(std::array<char, 40>& field, const char* text) {
  field.fill('\0');
  // The smaller of the two lengths keeps the copy inside the 40 bytes. A text of 40 characters or
  // more fills the field and leaves no terminator, the state that the first mail case needs.
  std::memcpy(field.data(), text, std::min(std::strlen(text), field.size()));
}

// Tries both tables at their edges and where they differ: index 23 means CALIFORNIA_VII_407 in
// system 4 but COLORADO_CENTRAL_502 in system 6, so a name is right only together with its system.
TEST(ZoneName, LooksUpTheCodeOfTheIndexInTheDatumsTable) {
  struct Case {
    uint8_t system;
    uint8_t zone;
    std::string name;
  };
  const std::vector<Case> cases = {
      {4, 0, "ALABAMA_EAST_101"},
      {4, 2, "ALASKA_1_5001"},
      {4, 23, "CALIFORNIA_VII_407"},    // NAD27 only
      {4, 132, "GUAM_PROJECTION"},      // last NAD27 entry, the name without code
      {4, 133, "UNKNOWN"},              // beyond the NAD27 table
      {6, 23, "COLORADO_CENTRAL_502"},  // NAD83 has no CALIFORNIA_VII
      {6, 59, "MICHIGAN_CENTRAL_2112"},
      {6, 52, "LOUISIANA_OFFSHORE_1703"},  // 23 characters, the whole field
      {6, 122, "WYOMING_WEST_4904"},
      {6, 123, "UNKNOWN"},  // the NAD83 table has 123 entries
      {6, 255, "UNKNOWN"},
      {3, 0, "UNKNOWN"},  // only the state-plane systems have zones
      {0, 0, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.system) + "/" + std::to_string(c.zone));
    const ZoneName z = zone_name(c.system, c.zone);
    std::string expected = c.name;
    // Names come back padded with blanks to 23 characters, UNKNOWN included. MICHIGAN_CENTRAL_2112
    // has 21 characters and needs two blanks, while LOUISIANA_OFFSHORE_1703 needs none.
    expected.resize(23, ' ');
    EXPECT_EQ(std::string(z.c_str()), expected);
  }
}

// Every index of both datum tables names a zone whose name ends with the code, except
// Guam; no index of either table is unknown.
TEST(ZoneName, EveryIndexOfBothTablesHasAName) {
  // The pairs hold a system and its number of zones, so the last indices tried are 132 and 122.
  // The first index beyond each table is covered by the test above.
  for (const auto& [system, count] : {std::pair{4, 133}, std::pair{6, 123}}) {
    for (int zone = 0; zone < count; ++zone) {
      const std::string name =
          zone_name(static_cast<uint8_t>(system), static_cast<uint8_t>(zone)).c_str();
      EXPECT_EQ(name.size(), 23u);
      EXPECT_EQ(name.find("UNKNOWN"), std::string::npos) << system << "/" << zone;
    }
  }
}

// One message and the three response rows it must produce. The function in set changes only the
// fields the case is about; the others keep the fixture's starting values.
struct LineCase {
  const char* what;
  int16_t index;
  std::function<void(LinkUnitState&)> set;
  // Each row ends in a newline even when it is blank, so a one-line answer is written with three
  // newlines at its end.
  std::string rows;  // rows 22..24, trailing blanks removed
};

// Builds a fresh fixture for each case, so the blank rows in an expectation cannot be spoiled by a
// longer answer shown before. The state must be set before the message is shown, since the line is
// made from the model at that moment.
void run_line_cases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    c.set(f.model.link_unit);
    show_link_unit_message(c.index, f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

// Covers the known values of a setting and, for several, one value beyond them, which leaves only
// the label on the line. Rb takes 7 as enabled, so a nonzero value other than 1 counts too. The Rr
// value 0xB0 has three bits set and names three formats. Rg-style numbers differ by message: the
// magnetic variance is filled to two places, so 7 reads 07 and -5 stays -5. NULs in the call sign
// become blanks, which keeps the X in its seventh place.
TEST(LinkUnitLines, SettingAnswers) {
  run_line_cases({
      {"Ra", msg::Ra, [](LinkUnitState& u) { u.unit_id = 4711; },
       "Response: KORVAN I.D. = 4711\n\n\n"},
      {"Rb on", msg::Rb, [](LinkUnitState& u) { u.diff_correction = 7; },
       "Response: Differential Correction = ENABLED\n\n\n"},
      {"Rb off", msg::Rb, [](LinkUnitState&) {},
       "Response: Differential Correction = DISABLED\n\n\n"},
      {"Rc disabled", msg::Rc, [](LinkUnitState& u) { u.link_alarm_time = 9; },
       "Response: Data Link Alarm = DISABLED\n\n\n"},
      {"Rc enabled", msg::Rc,
       [](LinkUnitState& u) {
         // The mode decides whether the time is shown at all: modes 1 and 2 add the second row,
         // while the disabled case above sets a time of 9 and expects no trace of it.
         u.link_alarm_mode = 1;
         u.link_alarm_time = 30;
       },
       "Response: Data Link Alarm = ENABLED\n          Time = 30\n\n"},
      {"Rc corrections stopped", msg::Rc,
       [](LinkUnitState& u) {
         u.link_alarm_mode = 2;
         u.link_alarm_time = 5;
       },
       "Response: Data Link Alarm = ENABLED - Corrections Stopped\n          Time = 5\n\n"},
      {"Rc unknown mode", msg::Rc, [](LinkUnitState& u) { u.link_alarm_mode = 3; },
       "Response:\n\n\n"},
      {"Rf", msg::Rf,
       [](LinkUnitState& u) {
         u.sw_version_major = 2;
         u.sw_version_minor = 14;
       },
       "Response: KORVAN Software Version 2.14\n\n\n"},
      {"Rg B", msg::Rg, [](LinkUnitState& u) { u.control_port = 1; },
       "Response: Active Control Port = B\n\n\n"},
      {"Rg A", msg::Rg, [](LinkUnitState&) {}, "Response: Active Control Port = A\n\n\n"},
      {"Ri", msg::Ri, [](LinkUnitState& u) { u.radio_delay = 250; },
       "Response: Radio Delay = 250 milliseconds\n\n\n"},
      {"Rj enabled", msg::Rj,
       [](LinkUnitState& u) {
         // The number in receive_transmit selects a pair and is not printed as it stands: 2 reads
         // 2/1 here, and 3 reads 2/2 in the next case.
         u.transmit_channel_mode = 1;
         u.receive_transmit = 2;
       },
       "Response: Transmit Channel Mode = ENABLED\n          Receive/Transmit      = 2/1\n\n"},
      {"Rj unknown mode shows only the pair", msg::Rj,
       [](LinkUnitState& u) {
         // Mode 2 has no text, and its line break is dropped with it. The pair therefore moves up
         // behind the Response label, bringing along the ten blanks that indent it on a row of its
         // own.
         u.transmit_channel_mode = 2;
         u.receive_transmit = 3;
       },
       "Response:           Receive/Transmit      = 2/2\n\n\n"},
      {"Rk NAD83", msg::Rk, [](LinkUnitState& u) { u.coordinate_system = 6; },
       "Response: Coordinate System = SPCS83(NAD83)\n\n\n"},
      {"Rk unknown", msg::Rk, [](LinkUnitState& u) { u.coordinate_system = 7; }, "Response:\n\n\n"},
      {"Rm on receipt", msg::Rm, [](LinkUnitState& u) { u.event_input = 2; },
       "Response: Event Input = ENABLED-output on receipt\n\n\n"},
      {"Rm unknown", msg::Rm, [](LinkUnitState& u) { u.event_input = 3; }, "Response:\n\n\n"},
      {"Rr", msg::Rr, [](LinkUnitState& u) { u.nmea_formats = 0xB0; },
       "Response:  NMEA Formats - GGA RMC GSA\n\n\n"},
      {"RC ellipsoid", msg::RC, [](LinkUnitState& u) { u.height_reference = 1; },
       "Response:  Height Reference - ellipsoid\n\n\n"},
      {"RC mean sea level", msg::RC, [](LinkUnitState&) {},
       "Response:  Height Reference - mean sea level\n\n\n"},
      {"RC unknown", msg::RC, [](LinkUnitState& u) { u.height_reference = 2; },
       "Response:  Height Reference -\n\n\n"},
      {"RD", msg::RD, [](LinkUnitState& u) { u.utm_zone = 33; }, "Response:  UTM Zone = 33\n\n\n"},
      {"RE NAD83", msg::RE,
       [](LinkUnitState& u) {
         // System and zone must be set together, because the line takes its datum label and its
         // zone name from the system. Zone 59 in system 6 gives the same MICHIGAN_CENTRAL_2112 as
         // the zone name test.
         u.coordinate_system = 6;
         u.state_plane_zone = 59;
       },
       "Response: ZONE( 59)NAD83 MICHIGAN_CENTRAL_2112\n\n\n"},
      {"RE NAD27", msg::RE,
       [](LinkUnitState& u) {
         u.coordinate_system = 4;
         u.state_plane_zone = 0;
       },
       "Response: ZONE(  0)NAD27 ALABAMA_EAST_101\n\n\n"},
      {"RE other system", msg::RE,
       [](LinkUnitState& u) {
         // System 3 has no named zones. The answer then changes to a plain number under another
         // label instead of printing UNKNOWN.
         u.coordinate_system = 3;
         u.state_plane_zone = 12;
       },
       "Response:  State Plane Zone = 12\n\n\n"},
      {"RF", msg::RF, [](LinkUnitState& u) { u.antenna_height = 3; },
       "Response:  Antenna Height = 3 meters\n\n\n"},
      {"RG negative", msg::RG, [](LinkUnitState& u) { u.magnetic_variance = -5; },
       "Response:  Magnetic Variance = -5 degrees\n\n\n"},
      {"RG positive", msg::RG, [](LinkUnitState& u) { u.magnetic_variance = 7; },
       "Response:  Magnetic Variance = 07 degrees\n\n\n"},
      {"RH all eight characters, unused ones blank", msg::RH,
       [](LinkUnitState& u) { u.call_sign = {'W', '1', 'A', 'W', '\0', '\0', 'X', '\0'}; },
       "Response: Radio Call Sign = W1AW  X\n\n\n"},
      {"RI", msg::RI, [](LinkUnitState& u) { u.call_sign_transmittal = 1; },
       "Response: Radio Call Sign Transmittal = ENABLED\n\n\n"},
      {"Rz", msg::Rz, [](LinkUnitState&) {},
       "Response: Powerdown response message received.\n\n\n"},
      {"RB", msg::RB, [](LinkUnitState&) {}, "Response: Mail response message received.\n\n\n"},
  });
}

// The text ends at the first CR or NUL, or after 40 characters when neither occurs. What follows a
// CR is dropped, so SECOND must not appear on the third row.
TEST(LinkUnitLines, MailText) {
  run_line_cases({
      {"40 characters without an end are shown in full", msg::Pe,
       [](LinkUnitState& u) {
         // The destination is set only here; the other two cases expect the 0 of a fresh state.
         u.mail_destination = 12;
         set_text(u.mail_text, "0123456789abcdefghijABCDEFGHIJ0123456789");
       },
       "Response:  Destination I.D. = 12\n           Mail Message = "
       "0123456789abcdefghijABCDEFGHIJ0123456789\n\n"},
      {"a CR ends the text", msg::Pe,
       [](LinkUnitState& u) { set_text(u.mail_text, "HELLO BASE\rSECOND"); },
       "Response:  Destination I.D. = 0\n           Mail Message = HELLO BASE\n\n"},
      {"a NUL ends the text", msg::Pe, [](LinkUnitState& u) { set_text(u.mail_text, "OK"); },
       "Response:  Destination I.D. = 0\n           Mail Message = OK\n\n"},
  });
}

// Element 0 of each array belongs to port A and element 3 to port D. For Rh the expected texts
// follow from the bits of one byte per port. In 0x5E the upper digit 5 gives 19200, and the lower
// digit, binary 1110, gives 8 bits per character from bit 3, two stop bits from bit 2 and even
// parity from the lowest two bits.
TEST(LinkUnitLines, PortTables) {
  run_line_cases({
      {"Rd", msg::Rd,
       [](LinkUnitState& u) {
         u.diff_format = {0, 1, 2, 3};  // 3 has no text here
         // One to four digits check that an ID is filled with zeros to four places: 1 reads 0001
         // and 7890 is unchanged.
         u.dip_id = {1, 23, 456, 7890};
       },
       "Response: DIP         Port A     Port B     Port C     Port D\n"
       "           Format:    No Diff.   RTCM-104   Dravolex\n"
       "           ID:         0001       0023       0456       7890\n"},
      {"Rh", msg::Rh,
       [](LinkUnitState& u) {
         // 9600 8 1 none; 300 7 2 odd; 19200 8 2 even; code 6 and parity 3: no texts
         u.port_config = {0x48, 0x05, 0x5E, 0x63};
       },
       "Response: Baud   BPC  Stop_Bits  Parity |         Baud   BPC  Stop_Bits  Parity\n"
       "  Port A: 9600    8       1       none  | Port B: 300     7       2       odd\n"
       "  Port C: 19200   8       2       even  | Port D:    7       1\n"},
      {"Rq", msg::Rq,
       [](LinkUnitState& u) {
         // Format codes are not consecutive in their texts: 0 is No Output, 6 is NMEA and 10 is
         // Post Data, while 11 has no text.
         u.output_format = {0, 6, 10, 11};
         // Rates are filled with zeros to three places, and 255, the largest value of a byte,
         // still fits. Port D shows 000 although its format has no text, so the two rows do not
         // depend on each other.
         u.output_rate = {1, 10, 255, 0};
       },
       "Response:   Port A          Port B          Port C          Port D\n"
       "   Format:  No Output       NMEA            Post Data\n"
       " Out Rate:  001             010             255             000\n"},
      {"Rs", msg::Rs,
       [](LinkUnitState& u) {
         // Rs reads the same diff_format array as Rd but knows one value more: 3 reads ASCII here
         // and has no text there. A text table shared by both messages would break one of the two
         // expectations.
         u.diff_format = {3, 2, 1, 0};
         u.sdop_rate = {5, 0, 60, 7};
       },
       "Response: SDOP        Port A     Port B     Port C     Port D\n"
       "           Format:    ASCII      Dravolex   RTCM-104   No Diff.\n"
       "      Output Rate:    005        000        060        007\n"},
      {"Rt", msg::Rt,
       [](LinkUnitState& u) {
         // All four known values are used in an order other than port order, so a text picked by
         // port instead of by value would be noticed.
         u.srop_format = {1, 2, 3, 0};
         u.srop_rate = {1, 2, 3, 4};
       },
       "Response: SROP        Port A        Port B        Port C        Port D\n"
       "           Format:    Range         Range ASCII   ASCII      No Output\n"
       "      Output Rate:    001           002           003           004\n"},
      {"Ru", msg::Ru,
       [](LinkUnitState& u) {
         // There is no rate for this message, so the third row stays blank.
         u.seop_format = {0, 1, 1, 0};
       },
       "Response: SEOP        Port A        Port B        Port C        Port D\n"
       "           Format:    Polled        Continuous    Continuous    Polled\n\n"},
      {"Rv", msg::Rv,
       [](LinkUnitState& u) {
         u.saop_format = {1, 0, 2, 1};
       },
       "Response: SAOP        Port A        Port B        Port C        Port D\n"
       "           Format:    Continuous    Polled        Continuous\n\n"},
  });
}

TEST(LinkUnitLines, PositionsAndTriggers) {
  run_line_cases({
      {"Rl south and west", msg::Rl,
       [](LinkUnitState& u) {
         // The sign has a column of its own before the zero-filled degrees, two digits for a
         // latitude and three for a longitude. That is why -70 reads -070 and the rows of both
         // hemispheres line up.
         u.lu_ref_latitude = mas(-33, 52, 10.123);
         u.lu_ref_longitude = mas(-70, 5, 2.5);
         // Heights are whole hundredths of the unit shown: -1234 reads -12.34, and 4510 in the
         // next case reads 45.10.
         u.lu_ref_height = -1234;
       },
       "Response: reference point = lat - -33 52 10.123\n"
       "                            lon - -070 05 02.500\n"
       "                            hgt -  -12.34\n"},
      {"Rl north and east", msg::Rl,
       [](LinkUnitState& u) {
         u.lu_ref_latitude = mas(51, 28, 38.0);
         // Zero degrees and minutes must still print in full. The value is 5310 milliarcseconds
         // and reads 000 00 05.310.
         u.lu_ref_longitude = mas(0, 0, 5.31);
         u.lu_ref_height = 4510;
       },
       "Response: reference point = lat -  51 28 38.000\n"
       "                            lon -  000 00 05.310\n"
       "                            hgt -   45.10\n"},
      {"Ro by time", msg::Ro,
       [](LinkUnitState& u) {
         // Replaces the whole state, so fields not named here take their defaults. The
         // single-digit values show the padding: the hour, month and day get a blank, the minute
         // and second a zero, and 42 milliseconds read 042.
         u = LinkUnitState{.event_output_mode = 3,
                           .eo_month = 7,
                           .eo_day = 4,
                           .eo_hour = 9,
                           .eo_minute = 5,
                           .eo_second = 1,
                           .eo_year = 96,
                           .eo_millisecond = 42};
       },
       "Response:  Event Output = Enabled by time, active low\n"
       "           Time =  9:05:01.042\n"
       "           Date =  7/ 4/96\n"},
      {"Ro by position", msg::Ro,
       [](LinkUnitState& u) {
         // The mode selects both the wording and the rows below it. Mode 2 shows latitude,
         // longitude and radius where mode 3 shows time and date, so the fields of the unused kind
         // can stay unset.
         u.event_output_mode = 2;
         u.eo_latitude = mas(-1, 2, 3.0);
         u.eo_longitude = mas(120, 30, 0.25);
         u.eo_radius = 150;
       },
       "Response:  Event Output = Enabled by position, active high\n"
       "           Lat - -01 02 03.000          Lon -  120 30 00.250\n"
       "           Radius - 150 meters\n"},
      {"Ro disabled", msg::Ro, [](LinkUnitState&) {}, "Response:  Event Output = Disabled\n\n\n"},
      {"Rp at time", msg::Rp,
       [](LinkUnitState& u) {
         // The output number goes into the label, while the mode selects the level and the
         // condition. Mode 3 needs the time and date fields, mode 4 in the next case the position
         // and radius.
         u.control_output_number = 2;
         u.control_output_mode = 3;
         u.co_hour = 23;
         u.co_minute = 59;
         u.co_second = 58;
         u.co_month = 12;
         u.co_day = 31;
         u.co_year = 99;
       },
       "Response:  Control Output 2 - high level at specified time\n"
       "           Time = 23:59:58\n"
       "           Date = 12/31/99\n"},
      {"Rp within range", msg::Rp,
       [](LinkUnitState& u) {
         u.control_output_number = 1;
         u.control_output_mode = 4;
         u.co_latitude = mas(45, 0, 0.0);
         // Seconds of 59.999 lie just below a full minute. The expected 15 59.999 fails if the
         // conversion rounds up to the next minute or loses the last thousandth.
         u.co_longitude = mas(-93, 15, 59.999);
         u.co_radius = 20;
       },
       "Response:  Control Output 1 - low level within specified range of position\n"
       "           Lat -  45 00 00.000          Lon - -093 15 59.999\n"
       "           Radius - 20 meters\n"},
  });
}

// Pc, Pd and Re have no display, and RA's self-test page is drawn by the caller: the
// response line keeps what it showed.
TEST(LinkUnitLines, AnswersWithoutDisplayLeaveTheScreen) {
  for (const int16_t index : {msg::Pc, msg::Pd, msg::Re, msg::RA}) {
    SCOPED_TRACE(index);
    PageFixture f;
    // Puts text on the screen first, so that the snapshot has something to lose if one of these
    // messages clears where it should stay silent.
    f.screen.write("earlier message");
    const std::string before = f.screen.text();
    show_link_unit_message(index, f.context);
    EXPECT_EQ(f.screen.text(), before);
    // The left pane must not be recorded as taken either, or a later stream answer could skip the
    // clearing it needs.
    EXPECT_EQ(f.display.left_page, 0);
  }
}

// The unit's event: time and date, then the position in its coordinate system.
TEST(LinkUnitEventLine, RowsByCoordinateSystem) {
  // Builds the set function of a case from the system and three coordinates, so that the table
  // below differs only in what decides the rows. Time, date and zone are the same throughout.
  const auto event = [](uint8_t system, int32_t c1, int32_t c2, int32_t c3) {
    // The inner function captures by copy because it runs later, in run_line_cases, when the
    // parameters of the outer call no longer exist.
    return [=](LinkUnitState& u) {
      u.coordinate_system = system;
      u.event_hour = 14;
      u.event_minute = 3;
      u.event_second = 7;
      u.event_millisecond = 9;
      u.event_month = 3;
      u.event_day = 15;
      u.event_year = 97;
      // The system decides how these numbers are read. In system 0 the first two are
      // milliarcseconds and the third is in hundredths; in the others all three are hundredths, so
      // -1250 reads -12.50.
      u.event_coord_1 = c1;
      u.event_coord_2 = c2;
      u.event_coord_3 = c3;
      // Zone 17 is printed as a bare number except in systems 4 and 6, where it is looked up and
      // gives CALIFORNIA_I_401 in both tables.
      u.event_zone = 17;
    };
  };
  // The first row does not depend on the coordinate system, so it is written once and put in front
  // of each expectation.
  const std::string time = "Response:  Time = 14:03:07.009          Date =  3/15/97\n";
  run_line_cases({
      {"geodetic", msg::Rn, event(0, mas(-33, 52, 10.123), mas(151, 12, 30.5), 12345),
       time + "           Lat - -33 52 10.123          Lon -  151 12 30.500\n"
              "           Hgt -   123.45               Zone - 17\n"},
      {"local metres, negative northing", msg::Rn, event(1, -1250, 200000, 75),
       time + "           Northing (m) -     -12.50   Easting (m) -    2000.00\n"
              "           Height (m)   -       0.75    Zone - 17\n"},
      {"UTM", msg::Rn, event(3, 512345678, 45678901, -250),
       time + "           Northing (m) - 5123456.78    Easting (m) -  456789.01\n"
              "           Height (m)   -      -2.50    Zone - 17\n"},
      {"local feet", msg::Rn, event(2, 100, -100, 0),
       time + "           Northing (ft)-       1.00    Easting (ft)-      -1.00\n"
              "           Height (ft)  -       0.00    Zone - 17\n"},
      {"ECEF, negative X and Z", msg::Rn, event(5, -123456789, 987654321, -5),
       time + "           X (m) - -1234567.89          Y (m) - 9876543.21\n"
              "           Z (m) -      -0.05          Zone - 17\n"},
      {"unknown system takes the ECEF rows", msg::Rn, event(9, 1, 2, 3),
       time + "           X (m) -       0.01           Y (m) -       0.02\n"
              "           Z (m) -       0.03           Zone - 17\n"},
      // Two rows share each line, so that the time row is not scrolled away.
      {"state plane NAD27", msg::Rn, event(4, 123456, -654321, 1000),
       time + "NORTHING (ft)     1234.56   EASTING  (ft)    -6543.21\n"
              "HEIGHT   (ft)       10.00   ZONE( 17)NAD27 CALIFORNIA_I_401\n"},
      {"state plane NAD83", msg::Rn, event(6, 100, 200, -300),
       time + "NORTHING (m)         1.00   EASTING  (m)         2.00\n"
              "HEIGHT   (m)        -3.00   ZONE( 17)NAD83 CALIFORNIA_I_401\n"},
  });
}

// A unit answer with something in every field that its page shows.
LinkUnitState unit_answer(uint8_t system) {
  LinkUnitState u;
  u.coordinate_system = system;
  u.destination_id = 42;
  // Only system 0 carries angles. The other systems get plain numbers with different digits and a
  // negative second value, so that swapped coordinates or a lost sign change the golden screen.
  if (system == 0) {
    u.coord_1 = mas(-33, 52, 10.123);
    u.coord_2 = mas(151, 12, 30.5);
  } else {
    u.coord_1 = 512345678;
    u.coord_2 = -4567801;
  }
  u.coord_3 = 12345;
  // Zone 59 exists in both datum tables, so the state-plane screens of either system show a real
  // name and not UNKNOWN.
  u.zone = 59;
  // Bits 0 and 5 are set, which the status test below ties to the bad almanac and 3D fix lines.
  u.lu_status = 0x21;
  // Both top bits are set, where the status test leaves them clear. The remaining bits give AODL
  // class 0 and DOP class 5.
  u.position_quality = 0xC5;
  u.control_event = 0x0A;
  u.lu_speed = 1234;
  u.lu_heading = 2705;
  // Used and empty channels alternate with signal strengths of one to three digits, so the screens
  // show both how an all-zero channel looks and whether the columns hold their width.
  u.lu_channels = {{
      {.mode = 8, .sig_str = 45, .status = 0x9F, .svid = 3},
      {.mode = 2, .sig_str = 120, .status = 0x10, .svid = 17},
      {.mode = 0, .sig_str = 0, .status = 0, .svid = 0},
      {.mode = 8, .sig_str = 7, .status = 0x80, .svid = 31},
      {.mode = 1, .sig_str = 50, .status = 0x01, .svid = 9},
      {.mode = 0, .sig_str = 0, .status = 0, .svid = 0},
  }};
  return u;
}

// Pa and Rx are both drawn for several coordinate systems, since the system decides the coordinate
// rows and the index decides how the pane is claimed. System 7 stands for the values that have no
// coordinate rows.
TEST(LinkUnitShortPage, GoldenScreens) {
  struct Case {
    const char* golden;
    int16_t index;
    uint8_t system;
  };
  const std::vector<Case> cases = {
      {"link_unit_short_pa_geodetic", msg::Pa, 0},
      {"link_unit_short_pa_state_plane_83", msg::Pa, 6},
      {"link_unit_short_rx_state_plane_83", msg::Rx, 6},
      {"link_unit_short_rx_state_plane_27", msg::Rx, 4},
      {"link_unit_short_rx_local_metres", msg::Rx, 1},
      {"link_unit_short_pa_local_feet", msg::Pa, 2},
      {"link_unit_short_rx_ecef", msg::Rx, 5},
      {"link_unit_short_pa_unknown_system", msg::Pa, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PageFixture f;
    f.model.link_unit = unit_answer(c.system);
    show_link_unit_message(c.index, f.context);
    // The page is recorded under the message's own index, so Pa and Rx count as different pages
    // although their content is alike.
    EXPECT_EQ(f.display.left_page, c.index);
    EXPECT_TRUE(f.screen.cursor_visible());
    expect_golden(c.golden, f.screen.text());
  }
}

// Every bit of the receiver status has its line, from bit 0 up; every class of the
// position quality its text.
TEST(LinkUnitShortPage, StatusBitsAndQualityClasses) {
  PageFixture f;
  f.model.link_unit = unit_answer(7);  // no coordinate rows: status starts on row 3
  f.model.link_unit.lu_status = 0xFF;
  // The byte is read in parts: 0x3F leaves the top two bits clear, which gives autonomous and aodl
  // < maximum, and sets AODL class 3 and DOP class 15, the highest of each.
  f.model.link_unit.position_quality = 0x3F;
  show_link_unit_message(msg::Rx, f.context);
  const std::vector<std::string> rows = {
      "ZONE                   59",
      "RECEIVER STATUS:",
      "  BAD ALMANAC",
      "  INSUFFICIENT SATS",
      "  STORING ALMANAC",
      "  ACQUIRING SATELLITES / POSITION HOLD",
      "  ALTITUDE HOLD",
      "  3D FIX",
      "  POOR GEOMETRY",
      "  POSITION PROPOGATE MODE",
      "MODE              autonomous",
      "AODL STATUS   aodl < maximum",
      "AODL                aod > 60",
      "DOP                   >= 28",
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    // The index counts from 0 and screen rows from 1. Cutting at 38 characters leaves out the
    // frame and the right pane.
    std::string text = f.screen.row_text(static_cast<int>(k) + 1).substr(0, 38);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, rows[k]) << "row " << k + 1;
  }

  struct Class {
    uint8_t quality;
    std::string aodl;
    std::string dop;
  };
  // Bits 4 and 5 select the AODL class and the lowest four bits the DOP class. A DOP class n above
  // 0 starts at 2 * (n - 1): 0x26 has AODL class 2 and DOP class 6, hence 10.0 .. 11.9, and 0x0A
  // has DOP class 10, hence 18.0 .. 19.9.
  const std::vector<Class> classes = {
      {0x00, "AODL               aod <= 10", "DOP                         0"},
      {0x11, "AODL          10 < aod <= 30", "DOP                0.1 .. 1.9"},
      {0x26, "AODL          30 < aod <= 60", "DOP              10.0 .. 11.9"},
      {0x0A, "AODL               aod <= 10", "DOP             18.0 .. 19.9"},
  };
  for (const Class& c : classes) {
    PageFixture g;
    // With no coordinate rows and no status bits set, the rows are one blank, the zone, the status
    // heading, mode and AODL status. That puts AODL on row 6 and DOP on row 7; a set status bit
    // would push both down.
    g.model.link_unit.coordinate_system = 7;
    g.model.link_unit.position_quality = c.quality;
    show_link_unit_message(msg::Pa, g.context);  // the request page keeps the first blank
    EXPECT_EQ(g.screen.row_text(6).substr(0, c.aodl.size()), c.aodl);
    EXPECT_EQ(g.screen.row_text(7).substr(0, c.dop.size()), c.dop);
  }
}

TEST(LinkUnitExtendedPage, GoldenScreens) {
  struct Case {
    const char* golden;
    int16_t index;
    uint8_t system;
  };
  // System 3 shares the local metres layout here, and 200 checks that a value far above the known
  // systems is handled like any other unknown one.
  const std::vector<Case> cases = {
      {"link_unit_extended_pb_geodetic", msg::Pb, 0},
      {"link_unit_extended_ry_geodetic", msg::Ry, 0},
      {"link_unit_extended_pb_state_plane_83", msg::Pb, 6},
      {"link_unit_extended_ry_state_plane_27", msg::Ry, 4},
      {"link_unit_extended_pb_local_metres", msg::Pb, 3},
      {"link_unit_extended_ry_local_feet", msg::Ry, 2},
      {"link_unit_extended_pb_ecef", msg::Pb, 5},
      {"link_unit_extended_ry_unknown_system", msg::Ry, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PageFixture f;
    f.model.link_unit = unit_answer(c.system);
    show_link_unit_message(c.index, f.context);
    EXPECT_EQ(f.display.left_page, c.index);
    EXPECT_TRUE(f.screen.cursor_visible());
    expect_golden(c.golden, f.screen.text());
  }
}

TEST(LinkUnitPositionPage, GoldenScreen) {
  PageFixture f;
  LinkUnitState& u = f.model.link_unit;
  // Assigns the whole state, so it has to come before the single fields below; placed after them
  // it would wipe them out.
  u = unit_answer(0);
  u.lu_month = 3;
  u.lu_day = 5;
  u.lu_year = 1997;
  u.lu_hour = 7;
  u.lu_minute = 4;
  u.lu_second = 9;
  u.lu_fraction = 999'999'999;  // shown truncated: 09.999, never 10.000
  u.lu_height_msl = -4321;
  u.lu_dop = 23;
  u.lu_dop_type = 1;
  u.lu_visible = 11;
  u.lu_tracked = 4;
  u.lu_status = 0x25;  // bad almanac, storing almanac, 3D
  u.lu_status_word = 0xBEEF;
  show_link_unit_message(msg::Rw, f.context);
  EXPECT_EQ(f.display.left_page, msg::Rw);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("link_unit_position_rw", f.screen.text());
}

// Status bits feed two places on this page, the fix type on row 5 and the warnings on row 17. The
// cases combine bits to show which one wins.
TEST(LinkUnitPositionPage, FixTypeWarningAndSeconds) {
  struct Case {
    uint8_t status;
    uint8_t second;
    uint32_t fraction;
    std::string time;     // row 1 from column 9
    std::string fix;      // row 5 from column 23
    std::string warning;  // row 17
  };
  // 0x90 sets bits 7 and 4 and reads 2D, so bit 4 goes before bit 7, which alone gives PROP. 0x42
  // sets bits 6 and 1 and shows only BAD GEOMETRY, while 0x06, bits 1 and 2, shows both of its
  // warnings side by side.
  const std::vector<Case> cases = {
      {0x00, 0, 0, " 0:00:00.000", "FIX TYPE      --", ""},
      {0x90, 9, 0, " 0:00:09.000", "FIX TYPE      2D", ""},
      {0x80, 59, 999'500'000, " 0:00:59.999", "FIX TYPE    PROP", ""},
      {0x42, 1, 1'000'000, " 0:00:01.001", "FIX TYPE      --", "BAD GEOMETRY"},
      {0x06, 1, 0, " 0:00:01.000", "FIX TYPE      --", "INSUFFICIENT SATS STORING ALMANAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fix + " " + c.time);
    PageFixture f;
    f.model.link_unit.lu_status = c.status;
    f.model.link_unit.lu_second = c.second;
    // The fraction counts billionths of a second and is cut to thousandths: 1'000'000 reads .001,
    // and 999'500'000 reads .999 where rounding would give a full second.
    f.model.link_unit.lu_fraction = c.fraction;
    show_link_unit_message(msg::Rw, f.context);
    EXPECT_EQ(f.screen.row_text(1).substr(8, 12), c.time);
    EXPECT_EQ(f.screen.row_text(5).substr(22, 16), c.fix);
    std::string warning = f.screen.row_text(17).substr(0, 38);
    // With a blank row find_last_not_of returns npos, and adding 1 wraps it to 0. The whole text
    // is then erased, which is what the cases without a warning expect.
    warning.erase(warning.find_last_not_of(' ') + 1);
    EXPECT_EQ(warning, c.warning);
  }
}

// A request answer redraws the pane every time; a stream answer only when it replaces
// another page.
TEST(LinkUnitPages, ClearTheLeftPaneAsTheirKindRequires) {
  struct Case {
    int16_t index;
    int16_t left_page_before;
    bool cleared;
  };
  // Pa and Pb must clear even when they are already recorded, while Rx, Ry and Rw keep the pane in
  // that case. Ry after Rx shows that a stream answer clears for another stream page too, and Rw
  // after 0 that an unclaimed pane is cleared.
  const std::vector<Case> cases = {
      {msg::Pa, msg::Pa, true},  {msg::Pb, msg::Pb, true},  {msg::Rx, msg::Rx, false},
      {msg::Ry, msg::Ry, false}, {msg::Rw, msg::Rw, false}, {msg::Rx, msg::Ba, true},
      {msg::Ry, msg::Rx, true},  {msg::Rw, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " after " + std::to_string(c.left_page_before));
    PageFixture f;
    f.model.link_unit.coordinate_system = 7;
    f.display.left_page = c.left_page_before;
    // The window may be narrower than the screen, and positions count from its corner. Opening it
    // fully makes 37, 16 the same cell that cell() reads afterwards.
    f.screen.window(1, 1, 80, 25);
    f.screen.gotoxy(37, 16);  // a cell none of the pages writes with these values
    f.screen.put_char('#');
    show_link_unit_message(c.index, f.context);
    // Compares two truth values, so one line covers both kinds: the probe must be there exactly
    // when no clearing is expected.
    EXPECT_EQ(f.screen.cell(37, 16).ch == '#', !c.cleared);
    EXPECT_EQ(f.display.left_page, c.index);
  }
}

}  // namespace
}  // namespace rx
