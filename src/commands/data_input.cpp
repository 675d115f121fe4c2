// Data input, self-test and alert commands: loading an almanac page, an ephemeris or a
// set of corrections into the receiver, the self-test, the receiver's defaults, its mode
// and input/output format, its identification, and satellite alert planning.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/diagnostic_handlers.h"
#include "link/correction_frame.h"

namespace rx {

namespace {

using args::OptionLetter;

// Each value has two spellings, its digit and its letter, so "mode 1" and "mode f" both store 1.
constexpr OptionLetter kReceiverMode[] = {{'0', 0}, {'i', 0}, {'1', 1}, {'f', 1}};
constexpr OptionLetter kIoFormat[] = {{'0', 0}, {'m', 0}, {'1', 1}, {'n', 1}, {'2', 2}, {'l', 2}};

constexpr uint8_t kAlmanacArguments = 2 + AlmanacInput::kDataBytes;                 // 26
constexpr uint8_t kEphemerisArguments = 1 + DiagnosticSettings::kEphemerisBytes;    // 73
constexpr uint8_t kCorrectionArguments = 1 + 4 * DiagnosticSettings::kCorrections;  // 25
// 3 for the date, 2 for the time, 2 for the GMT offset, 3 each for latitude and longitude, then
// height and mask angle.
constexpr uint8_t kAlertArguments = 15;

// The handlers test this before they store anything, so a line that is too short leaves the
// earlier settings whole. Surplus words pass the test and are not read.
bool has_arguments(const CommandContext& context, size_t needed) {
  return context.words.argument_count() >= needed;
}

// Two-digit years: 80..99 are 1980..1999, 0..79 are 2000..2079.
uint16_t four_digit_year(uint16_t year) {
  // A year typed in full passes unchanged: 1998 stays 1998, while 95 becomes 1995 and 24 becomes
  // 2024.
  if (year >= 100) return year;
  return static_cast<uint16_t>(year >= 80 ? 1900 + year : 2000 + year);
}

uint16_t encode_almin(const DiagnosticSettings& d, FrameWriter& frame) {
  frame.begin_frame('C', 'b');
  frame.put_byte(d.almanac_input.subframe);
  frame.put_byte(d.almanac_input.page);
  for (uint8_t b : d.almanac_input.data) frame.put_byte(b);
  return frame.end_frame();
}

// svid indexes the table unchecked here, so the caller must have rejected values from
// kEphemerisSatellites up.
uint16_t encode_ephin(const DiagnosticSettings& d, FrameWriter& frame, uint8_t svid) {
  frame.begin_frame('C', 'c');
  frame.put_byte(svid);
  for (uint8_t b : d.ephemeris_input[svid]) frame.put_byte(b);
  return frame.end_frame();
}

uint16_t encode_corin(const DiagnosticSettings& d, FrameWriter& frame) {
  std::array<CorrectionFrameEntry, kCorrectionsPerFrame> entries{};
  // The loop runs over the frame's entries but also indexes correction_input, so
  // kCorrectionsPerFrame must not exceed the number of stored corrections.
  for (size_t i = 0; i < entries.size(); ++i) {
    const CorrectionInput& c = d.correction_input[i];
    entries[i] = {c.svid, c.prc, c.prrc, c.iode};
  }
  return encode_correction_frame(d.correction_time, entries, frame);
}

// The alert's height: whole metres, truncated toward zero, signed 16-bit.
int16_t alert_height(double metres) {
  return static_cast<int16_t>(saturate_signed_field(saturate_s32(metres), 16));
}

// Cd and Fd. The sign byte comes from the stored hours alone, which are then kept as a
// magnitude.
uint16_t encode_alert(CommandSettings& s, FrameWriter& frame, char family) {
  // The sign has to be taken before the next line removes it. An offset of -5 hours goes out as FF
  // 05 and stays in the settings as 5.
  const bool negative = s.gmt_hours < 0;
  if (negative) s.gmt_hours = static_cast<int8_t>(-static_cast<int>(s.gmt_hours));
  frame.begin_frame(family, 'd');
  frame.put_byte(s.command_time.month);
  frame.put_byte(s.command_time.day);
  frame.put_be(s.command_time.year, 2);
  frame.put_byte(s.command_time.hour);
  frame.put_byte(s.command_time.minutes);
  frame.put_byte(negative ? 0xFF : 0x00);                               // GMT sign
  frame.put_byte(static_cast<uint8_t>(s.gmt_hours));                    // GMT hours
  frame.put_byte(s.gmt_minutes);                                        // GMT minutes
  frame.put_be(static_cast<uint32_t>(radians_to_mas(s.latitude)), 4);   // milliarcseconds
  frame.put_be(static_cast<uint32_t>(radians_to_mas(s.longitude)), 4);  // milliarcseconds
  frame.put_be(static_cast<uint16_t>(alert_height(s.height)), 2);       // whole metres
  frame.put_byte(s.mask_angle);                                         // degrees
  return frame.end_frame();
}

// Shared by both alert keywords, which differ only in the first identifier letter. The words are
// date 1 to 3, time 4 and 5, GMT offset 6 and 7, latitude 8 to 10, longitude 11 to 13, height 14
// and mask 15.
uint16_t alert_command(CommandContext& context, char family) {
  if (!has_arguments(context, kAlertArguments)) return 0;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  CommandSettings& s = context.settings;
  // A reference, so the alert's date and time replace the command_time that the setting forms of
  // encode_time and encode_date send.
  CalendarTime& t = s.command_time;  // the seconds stay as they are
  t.month = args::u8(w, 1, notes);
  t.day = args::u8(w, 2, notes);
  t.year = four_digit_year(args::u16(w, 3, notes));
  t.hour = args::u8(w, 4, notes);
  t.minutes = args::u8(w, 5, notes);
  s.gmt_hours = args::s8(w, 6, notes);
  s.gmt_minutes = args::u8(w, 7, notes);
  s.latitude = args::dms_radians(w, 8, notes);
  s.longitude = args::dms_radians(w, 11, notes);
  s.height = args::real(w, 14, notes);  // metres
  // Hands over the truncated height next to the value the frame will carry. Both are whole metres,
  // so a dropped fraction alone makes no difference between them: 12.7 gives 12 twice.
  args::note_field(notes, 14, std::trunc(s.height), alert_height(s.height), 0);
  s.mask_angle = args::u8(w, 15, notes);
  return encode_alert(s, context.frame, family);
}

}  // namespace

uint16_t handle_selftest(CommandContext& context) {
  return args::bare_frame(context.frame, 'C', 'a');
}

uint16_t handle_selftest8(CommandContext& context) {
  return args::bare_frame(context.frame, 'F', 'a');
}

uint16_t handle_default(CommandContext& context) {
  return args::bare_frame(context.frame, 'C', 'f');
}

uint16_t handle_id(CommandContext& context) {
  return args::bare_frame(context.frame, 'C', 'j');
}

uint16_t handle_almin(CommandContext& context) {
  if (!has_arguments(context, kAlmanacArguments)) return 0;
  AlmanacInput& a = context.settings.diagnostic.almanac_input;
  a.subframe = args::u8(context.words, 1, context.notes);
  a.page = args::u8(context.words, 2, context.notes);
  // Data byte i comes from word 3 + i, so the 24 bytes end at word 26, the last one that
  // kAlmanacArguments guarantees.
  for (size_t i = 0; i < a.data.size(); ++i)
    a.data[i] = args::u8(context.words, 3 + i, context.notes);
  return encode_almin(context.settings.diagnostic, context.frame);
}

uint16_t handle_ephin(CommandContext& context) {
  if (!has_arguments(context, kEphemerisArguments)) return 0;
  // The satellite number is checked before it selects a block, so a rejected line changes no
  // stored ephemeris.
  const uint8_t svid = args::u8(context.words, 1, context.notes);
  // The table holds SVIDs 0..37 only, as does the receiver's answer; another SVID has
  // no block to fill and nothing is sent.
  if (svid >= DiagnosticSettings::kEphemerisSatellites) return 0;
  auto& block = context.settings.diagnostic.ephemeris_input[svid];
  // Bytes 0 to 71 come from words 2 to 73, which matches kEphemerisArguments.
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = args::u8(context.words, 2 + i, context.notes);
  return encode_ephin(context.settings.diagnostic, context.frame, svid);
}

uint16_t handle_corin(CommandContext& context) {
  if (!has_arguments(context, kCorrectionArguments)) return 0;
  DiagnosticSettings& d = context.settings.diagnostic;
  d.correction_time = args::real(context.words, 1, context.notes);  // seconds
  for (size_t i = 0; i < d.correction_input.size(); ++i) {
    // Four words per satellite after the time: group 0 starts at word 2 and group 5 at word 22,
    // whose IODE is word 25, the last one required.
    const size_t first = 2 + 4 * i;
    CorrectionInput& c = d.correction_input[i];
    c.svid = args::u8(context.words, first, context.notes);
    c.prc = args::real(context.words, first + 1, context.notes);   // metres
    c.prrc = args::real(context.words, first + 2, context.notes);  // metres per second
    c.iode = args::u8(context.words, first + 3, context.notes);
  }
  return encode_corin(d, context.frame);
}

uint16_t handle_alert(CommandContext& context) {
  return alert_command(context, 'C');
}

uint16_t handle_alert8(CommandContext& context) {
  return alert_command(context, 'F');
}

uint16_t handle_mode(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  // Decides the form of the message: with no argument the stored mode is left alone and the query
  // goes out with FF as its payload.
  const bool given = has_arguments(context, 1);
  if (given) {
    if (const std::optional<uint8_t> mode = args::option(context.words, 1, kReceiverMode)) {
      d.receiver_mode = *mode;
    }
  }
  // An unknown letter sends the mode in force.
  return args::encode_one_byte(context.frame, "Cg", d.receiver_mode, 0xFF, query_unless(given));
}

uint16_t handle_ioformat(CommandContext& context) {
  // Without this test a bare "ioformat" would send the stored format as a setting, since the call
  // below is fixed to the setting form.
  if (!has_arguments(context, 1)) return 0;  // Ci has no query form
  DiagnosticSettings& d = context.settings.diagnostic;
  if (const std::optional<uint8_t> format = args::option(context.words, 1, kIoFormat)) {
    d.io_format = *format;
  }
  // An unknown letter sends the format in force.
  return args::encode_one_byte(context.frame, "Ci", d.io_format, 0xFF, Form::setting);
}

}  // namespace rx
