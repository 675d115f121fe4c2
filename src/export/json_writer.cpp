#include "export/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

// The library's own double formatting (Grisu2, printed as its dump() prints numbers):
// the objects stay byte for byte what a tree of that library gives.
#include <nlohmann/json.hpp>

#include "conversions/decimal_digits.h"

namespace rx {

namespace {

__extension__ using u128 = unsigned __int128;

// The decimal text of doubles, as the library prints them, without its digit search for
// nearly every value the wire gives.
//
// The library prints the shortest decimal inside the value's rounding interval (half a
// unit in the last place either side), and of several, the nearest; its search works on
// that interval narrowed by a few 2^-64 parts of the value, well under 1/100 of a unit.
// With a value v = m 2^-s, let p be the most decimal places whose step 10^-p is still
// wider than a unit (2^-s): the interval then holds at most one decimal of p places, and
// every shorter decimal is one of those. So when the decimal of p places nearest to v is
// inside the interval by more than 1/64 of a unit, it is the library's answer; when it is
// outside by as much, the answer has p + 1 places (a step of at most a unit: one is
// always inside) and is the nearest such decimal whenever the next one is farther by
// more than 1/32 of a unit. Both are tested in exact integers (m 10^p against n 2^s);
// the few values that come nearer to an edge than that go to the library's search.
// For a unit of 2^-s (s < 64): the most places whose step is wider than the unit.
constexpr std::array<uint8_t, 64> kPlacesWiderThanUnit = [] {
  std::array<uint8_t, 64> places{};
  for (unsigned s = 0; s < 64; ++s) {
    uint8_t p = 0;
    while (p + 1 < 20 && kPowersOfTen[p + 1] < (uint64_t{1} << s)) ++p;
    places[s] = p;
  }
  return places;
}();

// `count` / 10^`places` as the library writes a number of that size: the whole part, a
// point and the places without their trailing zeros (but one). `out` has room for 48.
char* write_fixed(char* out, uint64_t count, unsigned places) {
  // The digits end in the middle, so that fixed-size copies from any of them stay inside.
  char digits[48];
  char* const end = digits + 24;
  char* first = end;
  while (count >= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * (count % 100), 2);
    count /= 100;
  }
  if (count >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * count, 2);
  } else {
    *--first = static_cast<char>('0' + count);
  }
  while (end - first <= static_cast<ptrdiff_t>(places)) *--first = '0';
  const char* const point = end - places;
  std::memcpy(out, first, 24);
  out += point - first;
  *out++ = '.';
  const char* last = end;
  while (last > point && last[-1] == '0') --last;
  if (last == point) {
    *out++ = '0';
    return out;
  }
  std::memcpy(out, point, 24);
  return out + (last - point);
}

// Writes the digits of `v` when it is the double nearest to a decimal of at most three
// places and fourteen digits (the scaled counts of the wire: 401.34, 2.1, 450.0), as the
// library would; otherwise returns nullptr and writes nothing. Such a decimal is the
// shortest text that reads back as `v`, and the library's search (Grisu2, which narrows
// the rounding interval of `v` by a few 2^-64 parts) finds it: the decimal lies at least
// 1/250 of a unit in the last place from either end of the interval, since its distance
// from `v` in those units is a multiple of 1/125 and never a half. With four places
// that distance can come within 1/1250 of the end, and the library then prints
// seventeen digits, so four places are left to it. About ten times faster than the
// search. (At a tie of nearest_integer either neighbour would do: a count ending in half
// a unit is never a short decimal's.)
char* short_decimal(char* out, double v) {
  constexpr double kScale = 1000.0;
  constexpr uint64_t kPlaces = 1000;
  constexpr double kLimit = 1e14;  // digits of the count
  const double scaled = v * kScale;
  if (!(scaled > -kLimit && scaled < kLimit)) return nullptr;
  const double count = nearest_integer(scaled);
  if (count / kScale != v) return nullptr;
  if (count == 0) return nullptr;  // signed zeros: the library's own way
  const auto magnitude = static_cast<uint64_t>(std::fabs(count));
  if (std::signbit(v)) *out++ = '-';
  const uint64_t whole = magnitude / kPlaces;
  auto places = static_cast<unsigned>(magnitude % kPlaces);
  char* end = std::to_chars(out, out + 24, whole).ptr;
  *end++ = '.';
  if (places == 0) {
    *end++ = '0';
    return end;
  }
  char fraction[3];
  for (int i = 2; i >= 0; --i) {
    fraction[i] = static_cast<char>('0' + places % 10);
    places /= 10;
  }
  int digits = 3;
  while (fraction[digits - 1] == '0') --digits;
  std::memcpy(end, fraction, static_cast<size_t>(digits));
  return end + digits;
}

// The library's text of `v` when the tests above decide it, else nullptr (nothing
// written). Only for magnitudes the library writes without an exponent.
char* fast_decimal(char* out, double v) {
  const double magnitude = std::fabs(v);
  if (!(magnitude >= 1e-3 && magnitude < 1e14)) return nullptr;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
  // A power of two has a narrower interval below it than above: the library's to judge.
  if ((bits & kFractionMask) == 0) return nullptr;
  const uint64_t m = (bits & kFractionMask) | (uint64_t{1} << 52);
  const auto s = static_cast<unsigned>(1075 - static_cast<int>((bits >> 52) & 0x7FF));
  const uint64_t unit = uint64_t{1} << s;  // 2^s: v 10^p = n + rest / 2^s
  const unsigned p = kPlacesWiderThanUnit[s];

  // Distance of v 10^p from its nearest integer, in 2^-s, and that integer.
  const auto nearest = [&](unsigned places, uint64_t& count) {
    const u128 scaled = static_cast<u128>(m) * kPowersOfTen[places];
    count = static_cast<uint64_t>(scaled >> s);
    uint64_t rest = static_cast<uint64_t>(scaled) & (unit - 1);
    if (rest >= unit / 2) {
      ++count;
      rest = unit - rest;
    }
    return rest;
  };
  if (std::signbit(v)) *out++ = '-';
  uint64_t count = 0;
  // Distance / 10^p in units: inside by 1/64 of a unit, or outside by as much.
  const u128 rest = nearest(p, count);
  if (64 * rest <= u128{31} * kPowersOfTen[p]) return write_fixed(out, count, p);
  if (64 * rest < u128{33} * kPowersOfTen[p]) return nullptr;
  const u128 next = nearest(p + 1, count);
  // Inside, and nearer than the other neighbour by 1/32 of a unit.
  if (64 * next <= u128{31} * kPowersOfTen[p + 1] &&
      32 * (u128{unit} - 2 * next) > u128{kPowersOfTen[p + 1]}) {
    return write_fixed(out, count, p + 1);
  }
  return nullptr;
}

}  // namespace

void JsonWriter::grow(size_t needed) {
  const size_t capacity = std::max(needed, capacity_ * 2);
  auto data = std::make_unique<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

char* JsonWriter::put_double(char* out, double v) {
  if (!std::isfinite(v)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // A sign written by a fast path that then gives up is written over.
  char* end = short_decimal(out, v);
  if (end == nullptr) end = fast_decimal(out, v);
  if (end == nullptr) end = nlohmann::detail::to_chars(out, out + kNumberRoom, v);
  return end;
}

char* JsonWriter::put_signed(char* out, int64_t v) {
  return std::to_chars(out, out + kNumberRoom, v).ptr;
}

char* JsonWriter::put_unsigned(char* out, uint64_t v) {
  return std::to_chars(out, out + kNumberRoom, v).ptr;
}

char* JsonWriter::put_text(char* out, std::string_view text) {
  // Each byte takes at most six ("\u001f"), with the quotes.
  constexpr char kHex[] = "0123456789abcdef";
  *out++ = '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      *out++ = ch;
      continue;
    }
    char escape = 0;
    switch (c) {
      case '"':
        escape = '"';
        break;
      case '\\':
        escape = '\\';
        break;
      case '\b':
        escape = 'b';
        break;
      case '\f':
        escape = 'f';
        break;
      case '\n':
        escape = 'n';
        break;
      case '\r':
        escape = 'r';
        break;
      case '\t':
        escape = 't';
        break;
      default:
        break;
    }
    if (escape != 0) {
      *out++ = '\\';
      *out++ = escape;
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      // Control characters, also DEL and the C1 controls, which JSON would take as they
      // are but line-splitting readers of JSON Lines may take for line ends.
      const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
      std::memcpy(out, code, sizeof code);
      out += sizeof code;
    } else {
      // U+00A0..U+00FF in UTF-8.
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *out++ = '"';
  return out;
}

}  // namespace rx
