// Waypoint, route and navigation commands: waypoint definition and deletion, the leg,
// route editing, library queries and the navigation data outputs. Waypoints and routes
// are named; the number sent with a typed name is always 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/arguments.h"
#include "commands/navigation_handlers.h"

namespace rx {

namespace {

// Goes out when a typed option letter is not in its table, so an unknown letter does not stop the
// command from being sent.
constexpr uint8_t kUnknownLetter = 0xFF;
constexpr uint32_t kQueryFill = 0x99999999u;  // latitude, longitude, height of a query
constexpr uint16_t kPlaceholderNumber = 0xFFFF;
// "NONE", a zero byte and seven blanks: the leg's missing end point.
constexpr std::array<uint8_t, 12> kPlaceholderName = {'N', 'O', 'N', 'E', 0,   ' ',
                                                      ' ', ' ', ' ', ' ', ' ', ' '};

// Digit and letter are two spellings of one value: 0 and b send 0, 1 and a send 1.
constexpr args::OptionLetter kInsertOrder[] = {{'0', 0}, {'b', 0}, {'1', 1}, {'a', 1}};

// Number 0 and the first 12 bytes of word i, padded with zero bytes.
NameBlock typed_name(const CommandWords& words, size_t i) {
  // Just the leading name bytes are written below, so the number and the padding come from the
  // block's default values.
  NameBlock block;
  // The cut to the field's 12 bytes keeps the copy inside the array. Two names that differ only
  // after their twelfth character therefore give the same block.
  const std::string_view word = words.word(i).substr(0, block.name.size());
  std::copy(word.begin(), word.end(), block.name.begin());
  return block;
}

// A typed NONE does not produce this block: it carries number 0 and zero padding, where this one
// has FFFF and blanks after the zero byte.
constexpr NameBlock kPlaceholder = {kPlaceholderNumber, kPlaceholderName};

// A block takes 14 bytes in the message, the number first and then all 12 name bytes, padding
// included.
void put_name_block(FrameWriter& frame, const NameBlock& block) {
  frame.put_be(block.number, 2);
  for (uint8_t b : block.name) frame.put_byte(b);
}

// A message of one name block.
uint16_t encode_block(FrameWriter& frame, char second, const NameBlock& block) {
  frame.begin_frame('W', second);
  put_name_block(frame, block);
  return frame.end_frame();
}

// A message of two name blocks.
uint16_t encode_two_blocks(FrameWriter& frame, char second, const NameBlock& first,
                           const NameBlock& other) {
  frame.begin_frame('W', second);
  put_name_block(frame, first);
  put_name_block(frame, other);
  return frame.end_frame();
}

// Sends the stored values as they are, 35 payload bytes for a definition and a query alike;
// handle_wp makes it a query by storing fill values beforehand. The casts to unsigned keep the bit
// pattern, so a negative latitude travels in two's complement.
uint16_t encode_wp(const NavigationSettings& n, FrameWriter& frame) {
  frame.begin_frame('W', 'a');
  frame.put_byte(0);
  put_name_block(frame, n.waypoint_block);
  frame.put_be(static_cast<uint32_t>(n.waypoint_latitude), 4);   // mas
  frame.put_be(static_cast<uint32_t>(n.waypoint_longitude), 4);  // mas
  frame.put_be(static_cast<uint32_t>(n.waypoint_height), 4);     // 0.01 m
  frame.put_byte(n.waypoint_height_type);
  frame.put_byte(n.waypoint_datum);
  frame.put_be(n.waypoint_range, 4);    // 0.01 m
  frame.put_be(n.waypoint_bearing, 2);  // 0.01 degree
  return frame.end_frame();
}

// The order byte sits between the new waypoint and the one it is placed against, and the route
// comes last: 14 + 1 + 14 + 14 = 43 payload bytes.
uint16_t encode_inswpinrt(const NavigationSettings& n, FrameWriter& frame) {
  frame.begin_frame('W', 'g');
  put_name_block(frame, n.waypoint_block);
  frame.put_byte(n.insert_order);
  put_name_block(frame, n.other_waypoint_block);
  put_name_block(frame, n.route_block);
  return frame.end_frame();
}

// The rate of a navigation output, or its query form 00.
uint16_t rate_command(CommandContext& context, uint8_t& rate, char second) {
  const bool given = context.words.argument_count() >= 1;
  if (given) rate = args::u8(context.words, 1, context.notes);
  FrameWriter& frame = context.frame;
  frame.begin_frame('W', second);
  frame.put_byte(given ? rate : 0);
  return frame.end_frame();
}

// A value scaled by 100 and truncated toward zero.
double hundredths(const CommandWords& words, size_t i, ArgumentNotes& notes) {
  return std::trunc(args::real(words, i, notes) * 100.0);
}

}  // namespace

uint16_t handle_wp(CommandContext& context) {
  const CommandWords& words = context.words;
  ArgumentNotes& notes = context.notes;
  NavigationSettings& n = context.settings.navigation;
  const uint8_t count = words.argument_count();
  if (count == 1) {
    n.waypoint_block = typed_name(words, 1);
    n.waypoint_latitude = static_cast<int32_t>(kQueryFill);
    n.waypoint_longitude = static_cast<int32_t>(kQueryFill);
    n.waypoint_height = static_cast<int32_t>(kQueryFill);
    n.waypoint_height_type = 0xFF;
    n.waypoint_datum = 0xFF;
    n.waypoint_range = 0xFFFFFFFFu;
    n.waypoint_bearing = 0xFFFF;
  } else if (count >= 12) {
    n.waypoint_block = typed_name(words, 1);
    n.waypoint_latitude = dms_to_mas(args::s16(words, 2, notes), args::u8(words, 3, notes),
                                     args::real(words, 4, notes));
    n.waypoint_longitude = dms_to_mas(args::s16(words, 5, notes), args::u8(words, 6, notes),
                                      args::real(words, 7, notes));
    n.waypoint_height = saturate_s32(hundredths(words, 8, notes));
    n.waypoint_height_type = args::option(words, 9, args::kHeightType).value_or(kUnknownLetter);
    n.waypoint_datum = args::u8(words, 10, notes);
    n.waypoint_range = saturate_u32(hundredths(words, 11, notes));
    // The bearing keeps its low 16 bits (a bearing of 655.36 degrees travels as 0).
    n.waypoint_bearing =
        static_cast<uint16_t>(args::truncated_low_bits(hundredths(words, 12, notes)));
  } else {
    return 0;
  }
  return encode_wp(n, context.frame);
}

uint16_t handle_outallwp(CommandContext& context) {
  return args::bare_frame(context.frame, 'W', 'b');
}

// A single name is the second block, and the placeholder takes the first. With no names both
// blocks are placeholders and the message is still sent.
uint16_t handle_leg(CommandContext& context) {
  const CommandWords& words = context.words;
  NavigationSettings& n = context.settings.navigation;
  const uint8_t count = words.argument_count();
  if (count >= 2) {
    n.waypoint_block = typed_name(words, 1);
    n.other_waypoint_block = typed_name(words, 2);
  } else if (count == 1) {
    n.waypoint_block = kPlaceholder;
    n.other_waypoint_block = typed_name(words, 1);
  } else {
    n.waypoint_block = kPlaceholder;
    n.other_waypoint_block = kPlaceholder;
  }
  return encode_two_blocks(context.frame, 'c', n.waypoint_block, n.other_waypoint_block);
}

uint16_t handle_delwp(CommandContext& context) {
  NavigationSettings& n = context.settings.navigation;
  // Returning before the store keeps the previous name when none is typed.
  if (context.words.argument_count() < 1) return 0;
  n.waypoint_block = typed_name(context.words, 1);
  return encode_block(context.frame, 'd', n.waypoint_block);
}

uint16_t handle_delallwp(CommandContext& context) {
  return args::bare_frame(context.frame, 'W', 'e');
}

// The waypoint comes first and the route second, both on the line and in the message.
uint16_t handle_addwptort(CommandContext& context) {
  NavigationSettings& n = context.settings.navigation;
  if (context.words.argument_count() < 2) return 0;
  n.waypoint_block = typed_name(context.words, 1);
  n.route_block = typed_name(context.words, 2);
  return encode_two_blocks(context.frame, 'f', n.waypoint_block, n.route_block);
}

uint16_t handle_inswpinrt(CommandContext& context) {
  const CommandWords& words = context.words;
  NavigationSettings& n = context.settings.navigation;
  if (words.argument_count() < 4) return 0;
  n.waypoint_block = typed_name(words, 1);
  // The words P1, a, P2, R1 send order 1 with P2 as the other waypoint and R1 as the route.
  n.insert_order = args::option(words, 2, kInsertOrder).value_or(kUnknownLetter);
  n.other_waypoint_block = typed_name(words, 3);
  n.route_block = typed_name(words, 4);
  return encode_inswpinrt(n, context.frame);
}

// Same words and layout as handle_addwptort; just the message letter, h instead of f, tells
// removal from adding.
uint16_t handle_delwpfmrt(CommandContext& context) {
  NavigationSettings& n = context.settings.navigation;
  if (context.words.argument_count() < 2) return 0;
  n.waypoint_block = typed_name(context.words, 1);
  n.route_block = typed_name(context.words, 2);
  return encode_two_blocks(context.frame, 'h', n.waypoint_block, n.route_block);
}

uint16_t handle_outrt(CommandContext& context) {
  NavigationSettings& n = context.settings.navigation;
  if (context.words.argument_count() < 1) return 0;
  n.route_block = typed_name(context.words, 1);
  return encode_block(context.frame, 'i', n.route_block);
}

uint16_t handle_outallrt(CommandContext& context) {
  return args::bare_frame(context.frame, 'W', 'j');
}

// Differs from handle_outrt in the message letter alone, so a mix-up of k and i would turn a query
// into a deletion.
uint16_t handle_delrt(CommandContext& context) {
  NavigationSettings& n = context.settings.navigation;
  if (context.words.argument_count() < 1) return 0;
  n.route_block = typed_name(context.words, 1);
  return encode_block(context.frame, 'k', n.route_block);
}

// The words of the line are not looked at, so a route name typed here does not narrow the command.
uint16_t handle_delallrt(CommandContext& context) {
  return args::bare_frame(context.frame, 'W', 'l');
}

uint16_t handle_libstat(CommandContext& context) {
  return args::bare_frame(context.frame, 'W', 'x');
}

// The rate is passed by reference, so this output and the one of handle_nav each keep their own
// stored value.
uint16_t handle_fullnav(CommandContext& context) {
  return rate_command(context, context.settings.navigation.full_navigation_rate, 'y');
}

uint16_t handle_nav(CommandContext& context) {
  return rate_command(context, context.settings.navigation.navigation_rate, 'z');
}

}  // namespace rx
