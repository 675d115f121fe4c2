// Time, date and position commands: the receiver's clock, time offsets, initial and
// hold positions, datum, and the console's own reference point.
#include <cmath>
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/handlers.h"

namespace rx {

namespace {

using args::put_repeated;

// Extra arguments are accepted and ignored by the handlers; a line that is too short makes them
// fall back to the query form, or in handle_refpt leaves the point unchanged.
bool has_arguments(const CommandContext& context, int needed) {
  return context.words.argument_count() >= needed;
}

// Stores the height-type option of word i and says whether it did (an unknown letter asks
// for the query form).
bool store_height_type(const CommandContext& context, size_t i, uint8_t& field) {
  const std::optional<uint8_t> type = args::option(context.words, i, args::kHeightType);
  if (type) field = *type;
  return type.has_value();
}

// Two-digit years: 80..99 are 1980..1999, 0..79 are 2000..2079.
uint16_t four_digit_year(uint16_t year) {
  // Years from 100 up pass through as typed. 85 becomes 1985 and 5 becomes 2005.
  if (year >= 100) return year;
  return static_cast<uint16_t>(year >= 80 ? 1900 + year : 2000 + year);
}

// Heights travel as signed centimetres.
// A typed height: what its field sends, in centimetres, named in a note on the word
// (a height of 21 474 km or more is held at the field's limit).
void note_height(CommandContext& context, size_t word, double metres) {
  const double wanted = std::trunc((metres < 0 ? metres - 0.005 : metres + 0.005) * 100);
  args::note_field(context.notes, word, wanted, scale_round(metres, 0.01), 2);
}

// The height of word `word` and its type letter behind it: the height kept and noted, the
// type stored; whether a type was typed (otherwise the message asks).
bool read_height(CommandContext& context, size_t word, double& metres, uint8_t& type) {
  metres = args::real(context.words, word, context.notes);
  note_height(context, word, metres);
  return store_height_type(context, word + 1, type);
}

// Heights travel as signed centimetres.
uint32_t height_cm(double metres) {
  // The second argument is the size of one unit in metres, so 12.34 becomes 1234. The cast keeps
  // the two's complement bits of a height below zero.
  return static_cast<uint32_t>(scale_round(metres, 0.01));
}
// One degree is 3,600,000 milliarcseconds, so 180 degrees is 648,000,000 and fits a signed 32-bit
// field. Southern and western angles travel as two's complement.
uint32_t angle_mas(double radians) {
  return static_cast<uint32_t>(radians_to_mas(radians));
}

// The datum's axis and inverse flattening: a whole part of `whole_bits` and a rounded
// fraction of `scale`. A negative value gives 0; one whose whole part the field cannot
// hold is held at the field's largest value.
SplitReal datum_field(double value, double scale, int whole_bits) {
  const SplitReal split = split_real(value, scale);
  const uint32_t largest = (uint32_t{1} << whole_bits) - 1;
  if (split.whole > largest) return {largest, static_cast<uint32_t>(scale) - 1};
  return split;
}
constexpr int kAxisBits = 24;        // whole metres
constexpr double kAxisScale = 1000;  // millimetres
constexpr int kFlatteningBits = 16;
constexpr double kFlatteningScale = 1e9;

// A datum shift: decimetres, signed 16-bit.
int16_t shift_decimetres(double metres) {
  return static_cast<int16_t>(saturate_signed_field(scale_round(metres, 0.1), 16));
}

uint16_t encode_gmt(CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'b');
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 3);
  } else {
    const bool negative = s.gmt_hours < 0 || s.gmt_negative_mark;
    // The offset is kept as a magnitude once its sign has gone into the sign byte.
    const uint8_t magnitude =
        static_cast<uint8_t>(s.gmt_hours < 0 ? -static_cast<int>(s.gmt_hours) : s.gmt_hours);
    s.gmt_hours = static_cast<int8_t>(magnitude);
    frame.put_be(negative ? 0xFF : 0x00, 1);  // sign
    frame.put_be(magnitude, 1);               // hours
    frame.put_be(s.gmt_minutes, 1);           // minutes
  }
  return frame.end_frame();
}

uint16_t encode_lat(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'd');
  if (form == Form::query) {
    put_repeated(frame, 0x99, 4);
  } else {
    frame.put_be(angle_mas(s.latitude), 4);  // milliarcseconds, north positive
  }
  return frame.end_frame();
}

uint16_t encode_lon(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'e');
  if (form == Form::query) {
    put_repeated(frame, 0x99, 4);
  } else {
    frame.put_be(angle_mas(s.longitude), 4);  // milliarcseconds, east positive
  }
  return frame.end_frame();
}

uint16_t encode_hgt(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'f');
  if (form == Form::query) {
    put_repeated(frame, 0x99, 5);
  } else {
    frame.put_be(height_cm(s.height), 4);
    frame.put_be(s.height_type, 1);
  }
  return frame.end_frame();
}

uint16_t encode_php(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 's');
  if (form == Form::query) {
    for (int field = 0; field < 3; ++field) {
      frame.put_be(0x7F, 1);
      put_repeated(frame, 0xFF, 3);
    }
    frame.put_be(0xFF, 1);
  } else {
    frame.put_be(angle_mas(s.latitude), 4);   // milliarcseconds
    frame.put_be(angle_mas(s.longitude), 4);  // milliarcseconds
    frame.put_be(height_cm(s.height), 4);
    frame.put_be(s.height_type, 1);
  }
  return frame.end_frame();
}

uint16_t encode_ahp(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'u');
  if (form == Form::query) {
    frame.put_be(0x7F, 1);
    put_repeated(frame, 0xFF, 4);
  } else {
    frame.put_be(height_cm(s.altitude_hold_height), 4);
    frame.put_be(s.altitude_hold_height_type, 1);
  }
  return frame.end_frame();
}

uint16_t encode_epoch(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'x');
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 2);
  } else {
    frame.put_be(s.epoch_offset, 2);  // milliseconds
  }
  return frame.end_frame();
}

uint16_t encode_nanoseconds(FrameWriter& frame, char second_letter, uint32_t nanoseconds,
                            Form form) {
  frame.begin_frame('A', second_letter);
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 4);
  } else {
    frame.put_be(nanoseconds, 4);
  }
  return frame.end_frame();
}

uint16_t encode_udatum(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'p');
  if (form == Form::query) {
    // The one query form of this family that is all zeros.
    put_repeated(frame, 0x00, 18);
  } else {
    const SplitReal sma = datum_field(s.datum_sma, kAxisScale, kAxisBits);
    const SplitReal inv_flattening =
        datum_field(s.datum_inv_flattening, kFlatteningScale, kFlatteningBits);
    frame.put_be(s.datum_number, 1);
    frame.put_be(sma.whole, 3);                // metres
    frame.put_be(sma.fraction, 2);             // millimetres
    frame.put_be(inv_flattening.whole, 2);     // whole part
    frame.put_be(inv_flattening.fraction, 4);  // units of 1e-9
    for (double shift : {s.datum_dx, s.datum_dy, s.datum_dz}) {
      frame.put_be(static_cast<uint16_t>(shift_decimetres(shift)), 2);
    }
  }
  return frame.end_frame();
}

// The switch commands ph, ah and utc.
uint16_t enable_switch_command(CommandContext& context, uint16_t& field, const char* id) {
  return args::option_command(context.words, context.frame, args::kEnableSwitch, field, id);
}

// Seconds typed as a real, as a count of `units_per_second` truncated toward zero, for a
// field that holds it at its limits; nothing (the query form) without an argument.
std::optional<double> seconds_argument(CommandContext& context, double units_per_second) {
  if (!has_arguments(context, 1)) return std::nullopt;
  return std::trunc(args::real(context.words, 1, context.notes) * units_per_second);
}

}  // namespace

uint16_t encode_time(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'a');
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 3);
  } else {
    frame.put_be(s.command_time.hour, 1);
    frame.put_be(s.command_time.minutes, 1);
    frame.put_be(args::truncated_low_bits(s.command_time.seconds), 1);  // whole seconds
  }
  return frame.end_frame();
}

uint16_t encode_date(const CommandSettings& s, FrameWriter& frame, Form form) {
  frame.begin_frame('A', 'c');
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 4);
  } else {
    frame.put_be(s.command_time.month, 1);
    frame.put_be(s.command_time.day, 1);
    frame.put_be(s.command_time.year, 2);
  }
  return frame.end_frame();
}

uint16_t encode_datum(const CommandSettings& s, FrameWriter& frame, Form form) {
  return args::encode_one_byte(frame, "Ao", s.datum_number, 0xFF, form);
}

uint16_t handle_time(CommandContext& context) {
  if (!has_arguments(context, 3)) return encode_time(context.settings, context.frame, Form::query);
  CalendarTime& t = context.settings.command_time;
  t.hour = args::u8(context.words, 1, context.notes);
  t.minutes = args::u8(context.words, 2, context.notes);
  const long seconds = args::integer(context.words, 3, context.notes);
  args::note_low_bits<uint8_t>(context.notes, 3, seconds);  // the message's one byte
  t.seconds = static_cast<double>(seconds);
  return encode_time(context.settings, context.frame, Form::setting);
}

uint16_t handle_gmt(CommandContext& context) {
  CommandSettings& s = context.settings;
  if (!has_arguments(context, 2)) {
    s.gmt_negative_mark = false;
    return encode_gmt(s, context.frame, Form::query);
  }
  s.gmt_hours = args::s8(context.words, 1, context.notes);
  s.gmt_minutes = args::u8(context.words, 2, context.notes);
  // "-0" is a negative offset of less than an hour.
  s.gmt_negative_mark = context.words.first(1) == '-';
  return encode_gmt(s, context.frame, Form::setting);
}

uint16_t handle_date(CommandContext& context) {
  if (!has_arguments(context, 3)) return encode_date(context.settings, context.frame, Form::query);
  CalendarTime& t = context.settings.command_time;
  t.month = args::u8(context.words, 1, context.notes);
  t.day = args::u8(context.words, 2, context.notes);
  t.year = four_digit_year(args::u16(context.words, 3, context.notes));
  return encode_date(context.settings, context.frame, Form::setting);
}

uint16_t handle_lat(CommandContext& context) {
  if (!has_arguments(context, 3)) return encode_lat(context.settings, context.frame, Form::query);
  context.settings.latitude = args::dms_radians(context.words, 1, context.notes);
  return encode_lat(context.settings, context.frame, Form::setting);
}

uint16_t handle_lon(CommandContext& context) {
  if (!has_arguments(context, 3)) return encode_lon(context.settings, context.frame, Form::query);
  context.settings.longitude = args::dms_radians(context.words, 1, context.notes);
  return encode_lon(context.settings, context.frame, Form::setting);
}

uint16_t handle_hgt(CommandContext& context) {
  CommandSettings& s = context.settings;
  if (!has_arguments(context, 2)) return encode_hgt(s, context.frame, Form::query);
  // The height is kept even when the type letter turns the message into a query.
  const bool typed = read_height(context, 1, s.height, s.height_type);
  return encode_hgt(s, context.frame, query_unless(typed));
}

uint16_t handle_php(CommandContext& context) {
  CommandSettings& s = context.settings;
  if (!has_arguments(context, 8)) return encode_php(s, context.frame, Form::query);
  s.latitude = args::dms_radians(context.words, 1, context.notes);
  s.longitude = args::dms_radians(context.words, 4, context.notes);
  const bool typed = read_height(context, 7, s.height, s.height_type);
  return encode_php(s, context.frame, query_unless(typed));
}

// Switches the hold on or off without touching the coordinates, which handle_php sets.
uint16_t handle_ph(CommandContext& context) {
  return enable_switch_command(context, context.settings.position_hold, "At");
}

uint16_t handle_ahp(CommandContext& context) {
  CommandSettings& s = context.settings;
  if (!has_arguments(context, 2)) return encode_ahp(s, context.frame, Form::query);
  const bool typed = read_height(context, 1, s.altitude_hold_height, s.altitude_hold_height_type);
  return encode_ahp(s, context.frame, query_unless(typed));
}

uint16_t handle_ah(CommandContext& context) {
  return enable_switch_command(context, context.settings.altitude_hold, "Av");
}

uint16_t handle_utc(CommandContext& context) {
  return enable_switch_command(context, context.settings.utc_correction, "Aw");
}

uint16_t handle_epoch(CommandContext& context) {
  const std::optional<double> milliseconds = seconds_argument(context, 1000.0);
  if (milliseconds) {
    // Unsigned 16-bit milliseconds.
    const uint16_t sent =
        static_cast<uint16_t>(saturate_unsigned_field(saturate_u32(*milliseconds), 16));
    context.settings.epoch_offset = sent;
    args::note_field(context.notes, 1, *milliseconds, sent, 3);
  }
  return encode_epoch(context.settings, context.frame, query_unless(milliseconds.has_value()));
}

// ppsoff and ppsdelay: unsigned 32-bit nanoseconds.
uint16_t nanoseconds_command(CommandContext& context, uint32_t& field, char second_letter) {
  const std::optional<double> nanoseconds = seconds_argument(context, 1e9);
  if (nanoseconds) {
    field = saturate_u32(*nanoseconds);
    args::note_field(context.notes, 1, *nanoseconds, field, 9);
  }
  return encode_nanoseconds(context.frame, second_letter, field,
                            query_unless(nanoseconds.has_value()));
}

uint16_t handle_ppsoff(CommandContext& context) {
  return nanoseconds_command(context, context.settings.pps_offset, 'y');
}

uint16_t handle_ppsdelay(CommandContext& context) {
  return nanoseconds_command(context, context.settings.pps_delay, 'z');
}

uint16_t handle_datum(CommandContext& context) {
  if (!has_arguments(context, 1)) return encode_datum(context.settings, context.frame, Form::query);
  context.settings.datum_number = args::u8(context.words, 1, context.notes);
  return encode_datum(context.settings, context.frame, Form::setting);
}

uint16_t handle_udatum(CommandContext& context) {
  CommandSettings& s = context.settings;
  if (!has_arguments(context, 6)) return encode_udatum(s, context.frame, Form::query);
  s.datum_number = args::u8(context.words, 1, context.notes);
  s.datum_sma = args::real(context.words, 2, context.notes);             // metres
  s.datum_inv_flattening = args::real(context.words, 3, context.notes);  // inverse flattening
  s.datum_dx = args::real(context.words, 4, context.notes);              // metres
  s.datum_dy = args::real(context.words, 5, context.notes);              // metres
  s.datum_dz = args::real(context.words, 6, context.notes);              // metres
  // What the fields send of each real, in metres (the axis's fraction in millimetres,
  // the flattening's in units of 1e-9, the shifts in decimetres).
  auto note_split = [&](size_t word, double value, double scale, int bits, int decimals) {
    const SplitReal sent = datum_field(value, scale, bits);
    const bool held = value < 0 || sent.whole < split_real(value, scale).whole;
    const int64_t count = static_cast<int64_t>(sent.whole) * static_cast<int64_t>(scale) +
                          static_cast<int64_t>(sent.fraction);
    args::note_field(context.notes, word, held ? -1.0 : static_cast<double>(count), count,
                     decimals);
  };
  note_split(2, s.datum_sma, kAxisScale, kAxisBits, 3);
  note_split(3, s.datum_inv_flattening, kFlatteningScale, kFlatteningBits, 9);
  size_t word = 4;
  for (double shift : {s.datum_dx, s.datum_dy, s.datum_dz}) {
    const int16_t sent = shift_decimetres(shift);
    args::note_field(context.notes, word++, scale_round(shift, 0.1), sent, 1);
  }
  return encode_udatum(s, context.frame, Form::setting);
}

uint16_t handle_refpt(CommandContext& context) {
  if (has_arguments(context, 7)) {
    ReferencePoint& r = context.settings.reference;
    r.ref_latitude = args::dms_radians(context.words, 1, context.notes);
    r.ref_longitude = args::dms_radians(context.words, 4, context.notes);
    r.ref_height = args::real(context.words, 7, context.notes);  // metres
  }
  // Shown whether or not it changed, so that the operator sees the point in force.
  context.show_reference_point = true;
  return 0;
}

}  // namespace rx
