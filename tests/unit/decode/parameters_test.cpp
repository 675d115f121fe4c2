// Parameter answers Aa..AJ with their guards.
#include <gtest/gtest.h>

#include <functional>

#include "conversions/conversions.h"
#include "decode/decode.h"
#include "fixtures.h"

namespace rx {
namespace {

using test::Bytes;
using test::decode;

// One answer decoded into a fresh model. A null before function means the answer meets a default
// model; check has to be set, because run() calls it without testing it.
struct AnswerCase {
  const char* name;
  const char* id;
  Bytes payload;
  std::function<void(Model&)> before;  // the state the answer meets
  std::function<void(const Model&)> check;
};

void run(const std::vector<AnswerCase>& cases, const DecodeOptions& options = {}) {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case keeps the cases independent, so their order does not matter. The
    // options, in contrast, are shared by the whole list, and a test that needs to vary them calls
    // decode() itself.
    Model m;
    if (c.before) c.before(m);
    decode(m, c.id, c.payload, options);
    c.check(m);
  }
}

// The answer must leave the whole model as it met it.
std::function<void(const Model&)> unchanged(std::function<void(Model&)> before) {
  // The lambda keeps its own copy of the setup function, since it runs after this call has
  // returned. It applies that setup to a second default model and compares everything, so a stray
  // write to any compared field is caught. The setup must not be null here.
  return [before](const Model& m) {
    Model expected;
    before(expected);
    EXPECT_TRUE(m == expected);
  };
}

TEST(ParameterAnswers, TimeDateAndPositionGoIntoThePositionRecord) {
  // Each answer starts from a default model, so the checks for 0.0 in the coordinate that was not
  // sent show that Ad and Ae do not write each other's field.
  run({
      {"Aa",
       "Aa",
       {10, 20, 30},
       nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.position.hour, 10);
         EXPECT_EQ(m.position.minutes, 20);
         EXPECT_EQ(m.position.seconds, 30.0);
       }},
      {"Ac", "Ac", Bytes().u8(12).u8(31).be16(2019), nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.position.month, 12);
         EXPECT_EQ(m.position.day, 31);
         EXPECT_EQ(m.position.year, 2019);
       }},
      {"Ad negative", "Ad", Bytes().s32(-(45 * 3600000 + 30 * 60000)), nullptr,
       [](const Model& m) {
         // 45 degrees 30 minutes is 162000000 + 1800000 = 163800000 milliarcseconds. The model
         // holds radians, so the value is converted back and has to give the same whole count,
         // with no rounding loss.
         EXPECT_EQ(radians_to_mas(m.position.latitude), -(45 * 3600000 + 30 * 60000));
         EXPECT_EQ(m.position.longitude, 0.0);
       }},
      {"Ae", "Ae", Bytes().s32(179 * 3600000 + 999), nullptr,
       [](const Model& m) {
         EXPECT_EQ(radians_to_mas(m.position.longitude), 179 * 3600000 + 999);
         EXPECT_EQ(m.position.latitude, 0.0);
       }},
      {"Af", "Af", Bytes().s32(-4250).s32(123456), nullptr,
       [](const Model& m) {
         // Heights travel as signed centimetres and are stored in metres: -4250 becomes -42.5.
         EXPECT_DOUBLE_EQ(m.position.height, -42.5);
         EXPECT_DOUBLE_EQ(m.position.height_msl, 1234.56);
       }},
  });
}

TEST(ParameterAnswers, TimeAnswerAfterAPositionLeavesWholeSeconds) {
  Model m;
  // The 11 bytes of date and time plus 50 zeros give the 61 payload bytes of Ba. Its seconds come
  // from two fields, 5 whole seconds and 750000000 nanoseconds, hence 5.75.
  decode(m, "Ba", Bytes().u8(1).u8(2).be16(1996).u8(3).u8(4).u8(5).be32(750000000).fill(50));
  // ASSERT stops the test if the fraction is not there, because the check after Aa would then
  // prove nothing.
  ASSERT_DOUBLE_EQ(m.position.seconds, 5.75);
  decode(m, "Aa", {6, 7, 8});
  // Aa carries whole seconds and has to replace the stored value completely. Keeping the old
  // fraction would give 8.75.
  EXPECT_EQ(m.position.seconds, 8.0);
}

TEST(ParameterAnswers, GmtCorrectionCarriesItsSignIntoTheHours) {
  // A zero sign byte gives +1 and any other value -1, and the hours are stored already multiplied
  // by that sign. The minutes stay positive: 0xFF, 12, 45 becomes -12 hours and 45 minutes, so
  // code that combines the two has to apply gmt_sign to the minutes itself.
  run({
      {"positive",
       "Ab",
       {0, 5, 30},
       nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.settings.gmt_sign, 1);
         EXPECT_EQ(m.settings.gmt_hours, 5);
         EXPECT_EQ(m.settings.gmt_minutes, 30);
       }},
      {"sign byte 1",
       "Ab",
       {1, 5, 0},
       nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.settings.gmt_sign, -1);
         EXPECT_EQ(m.settings.gmt_hours, -5);
         EXPECT_EQ(m.settings.gmt_minutes, 0);
       }},
      {"any non-zero sign byte",
       "Ab",
       {0xFF, 12, 45},
       nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.settings.gmt_sign, -1);
         EXPECT_EQ(m.settings.gmt_hours, -12);
         EXPECT_EQ(m.settings.gmt_minutes, 45);
       }},
  });
}

TEST(ParameterAnswers, SatelliteSelectionAnswers) {
  // The list is indexed by SVID directly, so satellite 32 is element 32. The two flags set here
  // let a case tell a list that was kept from one that was cleared.
  auto ignore_some = [](Model& m) {
    m.settings.ignore_flags[3] = 1;
    m.settings.ignore_flags[32] = 1;
  };
  // All eight entries are filled beforehand, so an entry that an Ai answer fails to clear shows
  // up.
  auto select_some = [](Model& m) { m.settings.manual_select = {1, 2, 3, 4, 5, 6, 7, 8}; };
  run({
      {"Ag", "Ag", {15}, nullptr, [](const Model& m) { EXPECT_EQ(m.settings.mask_angle, 15); }},
      {"Ah mode 1 keeps the ignore list",
       "Ah",
       {1},
       ignore_some,
       [](const Model& m) {
         EXPECT_EQ(m.settings.select_mode, 1);
         EXPECT_EQ(m.settings.ignore_flags[3], 1);
         EXPECT_EQ(m.settings.ignore_flags[32], 1);
       }},
      {"Ah mode 0 clears the ignore list",
       "Ah",
       {0},
       ignore_some,
       [](const Model& m) {
         EXPECT_EQ(m.settings.select_mode, 0);
         EXPECT_EQ(m.settings.ignore_flags, (std::array<uint16_t, 38>{}));
       }},
      {"Ah mode 2 clears the ignore list",
       "Ah",
       {2},
       ignore_some,
       [](const Model& m) {
         EXPECT_EQ(m.settings.select_mode, 2);
         EXPECT_EQ(m.settings.ignore_flags, (std::array<uint16_t, 38>{}));
       }},
      {"Ai channel 3",
       "Ai",
       {3, 17},
       select_some,
       [](const Model& m) {
         // Channels count from 1, so channel 3 lands at index 2. The answer also clears the other
         // seven entries instead of adding to them; a channel outside 1 to 8 leaves the whole list
         // at zero.
         EXPECT_EQ(m.settings.manual_select, (std::array<uint8_t, 8>{0, 0, 17, 0, 0, 0, 0, 0}));
       }},
      {"Ai channel 8",
       "Ai",
       {8, 32},
       select_some,
       [](const Model& m) {
         EXPECT_EQ(m.settings.manual_select, (std::array<uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, 32}));
       }},
      {"Ai channel 0 clears all",
       "Ai",
       {0, 17},
       select_some,
       [](const Model& m) { EXPECT_EQ(m.settings.manual_select, (std::array<uint8_t, 8>{})); }},
      {"Ai channel 9 clears all",
       "Ai",
       {9, 17},
       select_some,
       [](const Model& m) { EXPECT_EQ(m.settings.manual_select, (std::array<uint8_t, 8>{})); }},
      {"Am sets SVIDs 32 and 1, clears the rest", "Am", Bytes().u8(0).be32(0x80000001u),
       ignore_some,
       [](const Model& m) {
         // Bit n stands for SVID n + 1, so 0x80000001 sets elements 1 and 32. Flag 3, set before
         // the answer, has to disappear because the mask replaces the list. With a non-zero first
         // byte the mask is ignored altogether, even when all its bits are set.
         std::array<uint16_t, 38> expected{};
         expected[1] = 1;
         expected[32] = 1;
         EXPECT_EQ(m.settings.ignore_flags, expected);
       }},
      {"Am bit 4 is SVID 5", "Am", Bytes().u8(0).be32(0x00000010u), nullptr,
       [](const Model& m) {
         std::array<uint16_t, 38> expected{};
         expected[5] = 1;
         EXPECT_EQ(m.settings.ignore_flags, expected);
       }},
      {"Am with a non-zero first byte", "Am", Bytes().u8(1).be32(0xFFFFFFFFu), ignore_some,
       unchanged(ignore_some)},
  });
}

TEST(ParameterAnswers, DopAnswers) {
  // A valid setting other than 0, so the rejected code 5 can be seen to keep it instead of falling
  // back to the default.
  auto hdop = [](Model& m) { m.settings.dop_type_setting = 1; };
  std::vector<AnswerCase> cases;
  // Wire order G P H V T; console order G H P T V.
  const uint16_t console_code[] = {0, 2, 1, 4, 3};
  // The two orders agree only for the first code: P is 1 on the wire and 2 in the console, H the
  // reverse, and V and T swap 3 and 4 in the same way.
  for (uint8_t wire = 0; wire < 5; ++wire) {
    // The setting starts at 9, which is no valid code, so even wire code 0 must cause a visible
    // write. The lambda copies the code and the expected value, because the cases run after this
    // loop has ended.
    cases.push_back({"Aj wire code",
                     "Aj",
                     {wire},
                     [](Model& m) { m.settings.dop_type_setting = 9; },
                     [wire, expected = console_code[wire]](const Model& m) {
                       EXPECT_EQ(m.settings.dop_type_setting, expected) << int(wire);
                     }});
  }
  cases.push_back({"Aj wire code 5", "Aj", {5}, hdop, unchanged(hdop)});
  cases.push_back({"Ak", "Ak", Bytes().be16(15), nullptr,
                   [](const Model& m) { EXPECT_DOUBLE_EQ(m.settings.dop_hysteresis, 1.5); }});
  // Al and AC share one threshold field, and dop_threshold_kind tells which of the two was
  // received last. It starts at 1 here so that Al has to reset it to 0. Values are in tenths: 80
  // becomes 8.0.
  cases.push_back({"Al is the 3-D to 2-D threshold", "Al", Bytes().be16(80),
                   [](Model& m) { m.settings.dop_threshold_kind = 1; },
                   [](const Model& m) {
                     EXPECT_DOUBLE_EQ(m.settings.dop_threshold, 8.0);
                     EXPECT_EQ(m.settings.dop_threshold_kind, 0);
                   }});
  cases.push_back(
      {"AC is the 2-D to 0-D threshold", "AC", Bytes().be16(0xFFFF), nullptr, [](const Model& m) {
         // The largest 16-bit count must be read as unsigned; as a signed value it would become
         // -0.1.
         EXPECT_DOUBLE_EQ(m.settings.dop_threshold, 6553.5);
         EXPECT_EQ(m.settings.dop_threshold_kind, 1);
       }});
  run(cases);
}

// Answers that may only be 0 or 1: both are stored, anything else keeps the last value.
TEST(ParameterAnswers, SwitchAnswersStoreOnlyZeroOrOne) {
  // A pointer to member lets one loop test eight answers that differ only in the field they write.
  struct Switch {
    const char* id;
    uint16_t ReceiverSettings::*field;
  };
  const Switch switches[] = {
      {"An", &ReceiverSettings::almanac_update}, {"Aq", &ReceiverSettings::ionospheric_correction},
      {"At", &ReceiverSettings::position_hold},  {"Av", &ReceiverSettings::altitude_hold},
      {"Aw", &ReceiverSettings::utc_correction}, {"AA", &ReceiverSettings::ephemeris_hold},
      {"AG", &ReceiverSettings::raim_isolation}, {"Ar", &ReceiverSettings::fix_type},
  };
  struct Wire {
    uint8_t byte;
    uint16_t before, after;
  };
  // Byte 2 is tried over both 0 and 1: treating it as true would fail over 0, and treating it as
  // false would fail over 1. The first two rows change the stored value, so a decoder that ignored
  // the answer would fail too.
  const Wire wires[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}, {2, 0, 0}, {0xFF, 1, 1}};
  for (const Switch& s : switches) {
    for (const Wire& w : wires) {
      SCOPED_TRACE(testing::Message() << s.id << " byte " << int(w.byte) << " over " << w.before);
      Model m;
      m.settings.*s.field = w.before;
      // The expected model is copied after the starting value is set and differs in this one
      // field, so the comparison also catches an answer that writes the wrong switch.
      Model expected = m;
      expected.settings.*s.field = w.after;
      decode(m, s.id, {w.byte});
      EXPECT_TRUE(m == expected);
    }
  }
}

TEST(ParameterAnswers, FixTypeIgnoresBitSevenUnlessComparedAsAWholeByte) {
  struct Case {
    uint8_t byte;
    bool whole_byte;
    uint16_t after;  // fix_type, which starts at 7
  };
  // With the default comparison, bit 7 is dropped first: 0x81 becomes 1 and is stored, while 0x82
  // becomes 2 and is refused. With the whole byte compared, 0x81 is 129 and refused, and only
  // plain 0 and 1 pass.
  const Case cases[] = {
      {0x81, false, 1}, {0x80, false, 0}, {0x02, false, 7}, {0x82, false, 7},
      {0x81, true, 7},  {0x80, true, 7},  {0x01, true, 1},  {0x00, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << int(c.byte) << " whole " << c.whole_byte);
    Model m;
    m.settings.fix_type = 7;
    decode(m, "Ar", {c.byte}, DecodeOptions{.fix_type_whole_byte = c.whole_byte});
    EXPECT_EQ(m.settings.fix_type, c.after);
  }
}

TEST(ParameterAnswers, DatumAnswers) {
  // Every datum field starts with a distinctive value, so a refused answer can be compared against
  // a complete earlier datum.
  auto airy = [](Model& m) {
    m.settings.datum_number = 3;
    m.settings.datum_sma = 6377563.396;
    m.settings.datum_inv_flattening = 299.3249646;
    m.settings.datum_dx = 375;
    m.settings.datum_dy = -111;
    m.settings.datum_dz = 431;
  };
  // Axis and flattening are each split into a whole part and a fraction: 6378206 + 400 * 0.001 =
  // 6378206.4, and 294 + 978698200 * 1e-9 = 294.9786982. The three shifts are signed tenths of a
  // metre, so -1765 gives -176.5.
  const Bytes user_datum = Bytes()
                               .u8(47)
                               .be24(6378206)    // semi-major axis, whole metres
                               .be16(400)        // 0.001 m
                               .be16(294)        // inverse flattening, whole
                               .be32(978698200)  // 1e-9
                               .s16(-80)         // 0.1 m
                               .s16(1600)
                               .s16(-1765);
  run({
      {"Ao sets the number only",
       "Ao",
       {5},
       airy,
       [](const Model& m) {
         // Ao changes the number and leaves the ellipsoid and shifts of the previous datum in
         // place, so after it these fields need not belong to the new number. Numbers up to 51 are
         // accepted; 52 leaves everything unchanged, for Ao and Ap alike.
         EXPECT_EQ(m.settings.datum_number, 5);
         EXPECT_DOUBLE_EQ(m.settings.datum_sma, 6377563.396);
         EXPECT_DOUBLE_EQ(m.settings.datum_dx, 375);
       }},
      {"Ao 51 is the last datum",
       "Ao",
       {51},
       airy,
       [](const Model& m) { EXPECT_EQ(m.settings.datum_number, 51); }},
      {"Ao 52", "Ao", {52}, airy, unchanged(airy)},
      {"Ap 47 sets six fields", "Ap", user_datum, airy,
       [](const Model& m) {
         EXPECT_EQ(m.settings.datum_number, 47);
         EXPECT_DOUBLE_EQ(m.settings.datum_sma, 6378206.4);
         EXPECT_DOUBLE_EQ(m.settings.datum_inv_flattening, 294.9786982);
         EXPECT_DOUBLE_EQ(m.settings.datum_dx, -8.0);
         EXPECT_DOUBLE_EQ(m.settings.datum_dy, 160.0);
         EXPECT_DOUBLE_EQ(m.settings.datum_dz, -176.5);
       }},
      {"Ap 52", "Ap", Bytes().u8(52).append(Bytes().fill(17, 0x11)), airy, unchanged(airy)},
  });
}

TEST(ParameterAnswers, HoldTimingAndIntegrityAnswers) {
  run({
      {"As", "As", Bytes().s32(-3600000).s32(7200000).s32(-1234).u8(1), nullptr,
       [](const Model& m) {
         // 3600000 milliarcseconds are one degree, so the hold point is 1 degree south and 2
         // degrees east. As carries the position, height and height type together in 13 bytes.
         EXPECT_EQ(radians_to_mas(m.settings.hold_latitude), -3600000);
         EXPECT_EQ(radians_to_mas(m.settings.hold_longitude), 7200000);
         EXPECT_DOUBLE_EQ(m.settings.hold_height, -12.34);
         EXPECT_EQ(m.settings.hold_height_type, 1);
       }},
      {"Au", "Au", Bytes().s32(150075).u8(0), nullptr,
       [](const Model& m) {
         EXPECT_DOUBLE_EQ(m.settings.altitude_hold_height, 1500.75);
         EXPECT_EQ(m.settings.altitude_hold_height_type, 0);
       }},
      {"Ax raw", "Ax", Bytes().be16(65535), nullptr,
       [](const Model& m) { EXPECT_EQ(m.settings.epoch_offset, 65535); }},
      {"Ay raw", "Ay", Bytes().be32(0xFFFFFFFFu), nullptr,
       [](const Model& m) { EXPECT_EQ(m.settings.pps_offset, 0xFFFFFFFFu); }},
      {"Az raw", "Az", Bytes().be32(123456789), nullptr,
       [](const Model& m) { EXPECT_EQ(m.settings.pps_delay, 123456789u); }},
      {"AB", "AB", {4}, nullptr, [](const Model& m) { EXPECT_EQ(m.settings.application_type, 4); }},
      {"AD",
       "AD",
       {10, 20},
       nullptr,
       [](const Model& m) {
         EXPECT_EQ(m.settings.fix_delay_threshold, 10);
         EXPECT_EQ(m.settings.correction_delay_threshold, 20);
       }},
      {"AE", "AE", {1}, nullptr, [](const Model& m) { EXPECT_EQ(m.settings.output_alignment, 1); }},
      {"AF", "AF", Bytes().be16(75), nullptr,
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.settings.high_res_mask, 7.5); }},
      {"AH widened",
       "AH",
       {0xFE},
       nullptr,
       [](const Model& m) { EXPECT_EQ(m.settings.flight_phase, 0xFE); }},
      {"AI", "AI", Bytes().be16(5560), nullptr,
       [](const Model& m) { EXPECT_DOUBLE_EQ(m.settings.raim_alarm_limit, 556.0); }},
      {"AJ",
       "AJ",
       {200},
       nullptr,
       [](const Model& m) { EXPECT_EQ(m.settings.differential_timeout, 200); }},
  });
}

}  // namespace
}  // namespace rx
