#include "export/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// The library's own double formatting (Grisu2, printed as its dump() prints numbers):
// the objects stay byte for byte what a tree of that library gives.
#include <nlohmann/json.hpp>

namespace rx {

namespace {

// Writes the digits of `v` when it is the double nearest to a decimal of at most three
// places and fourteen digits (the scaled counts of the wire: 401.34, 2.1, 450.0), as the
// library would; otherwise returns nullptr and writes nothing. Such a decimal is the
// shortest text that reads back as `v`, and the library's search (Grisu2, which narrows
// the rounding interval of `v` by a few 2^-64 parts) finds it: the decimal lies at least
// 1/250 of a unit in the last place from either end of the interval, since its distance
// from `v` in those units is a multiple of 1/125 and never a half. With four places
// that distance can come within 1/1250 of the end, and the library then prints
// seventeen digits, so four places are left to it. About ten times faster than the
// search.
// To a nearest integer, for |x| below 2^51, without the maths library's call: adding and
// taking away 2^52 leaves no fraction. At a tie either neighbour will do here (a count
// ending in half a unit is never a short decimal's).
double nearest_integer(double x) {
  constexpr double kShift = 0x1p52;
  return x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
}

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

}  // namespace

void JsonWriter::grow(size_t needed) {
  const size_t capacity = std::max(needed, capacity_ * 2);
  auto data = std::make_unique<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void JsonWriter::value(double v) {
  char* out = room(kNumberRoom);
  if (!first_) *out++ = ',';
  first_ = false;
  if (!std::isfinite(v)) {
    std::memcpy(out, "null", 4);
    size_ = static_cast<size_t>(out + 4 - data_.get());
    return;
  }
  char* end = short_decimal(out, v);
  if (end == nullptr) end = nlohmann::detail::to_chars(out, out + kNumberRoom - 1, v);
  size_ = static_cast<size_t>(end - data_.get());
}

void JsonWriter::signed_value(int64_t v) {
  char* out = room(kNumberRoom);
  if (!first_) *out++ = ',';
  first_ = false;
  size_ = static_cast<size_t>(std::to_chars(out, out + kNumberRoom - 1, v).ptr - data_.get());
}

void JsonWriter::unsigned_value(uint64_t v) {
  char* out = room(kNumberRoom);
  if (!first_) *out++ = ',';
  first_ = false;
  size_ = static_cast<size_t>(std::to_chars(out, out + kNumberRoom - 1, v).ptr - data_.get());
}

void JsonWriter::value(std::string_view text) {
  // Each byte takes at most six ("\u001f"), with the comma and the quotes.
  char* out = room(text.size() * 6 + 3);
  if (!first_) *out++ = ',';
  first_ = false;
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
  size_ = static_cast<size_t>(out - data_.get());
}

}  // namespace rx
