#include "conversions/text_format.h"

#include "conversions/conversions.h"
#include "conversions/decimal_digits.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

namespace rx {

namespace {

using format_detail::Length;
using format_detail::parse_spec;
using format_detail::Spec;

// The arguments of one piece, taken in order; a missing one reads as 0.
class Arguments {
 public:
  explicit Arguments(std::span<const FormatArg> list) : list_(list) {}
  const FormatArg& next() {
    static constexpr FormatArg kMissing(0);
    return next_ < list_.size() ? list_[next_++] : kMissing;
  }

 private:
  std::span<const FormatArg> list_;
  size_t next_ = 0;
};

// An argument as the C type the conversion reads.
long long as_signed(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Kind::integer:
      return a.bytes <= 4 ? static_cast<long long>(static_cast<int32_t>(a.integer)) : a.integer;
    case FormatArg::Kind::real:
      return static_cast<long long>(a.real);
    default:
      return 0;
  }
}
unsigned long long as_unsigned(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Kind::integer:
      return a.bytes <= 4 ? static_cast<unsigned long long>(static_cast<uint32_t>(a.integer))
                          : static_cast<unsigned long long>(a.integer);
    case FormatArg::Kind::real:
      return static_cast<unsigned long long>(a.real);
    default:
      return 0;
  }
}
double as_real(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Kind::real:
      return a.real;
    case FormatArg::Kind::integer:
      return a.is_unsigned ? static_cast<double>(static_cast<unsigned long long>(a.integer))
                           : static_cast<double>(a.integer);
    default:
      return 0.0;
  }
}
const char* as_text(const FormatArg& a) {
  return a.kind == FormatArg::Kind::text ? a.text : nullptr;
}

// Where a piece is written: straight into the caller's buffer. Digits are written in
// their final place (a copy of bytes just written costs more than writing them).
class Sink {
 public:
  Sink(char* begin, size_t room) : begin_(begin), p_(begin), end_(begin + room) {}
  size_t size() const { return static_cast<size_t>(p_ - begin_); }
  bool overflow() const { return overflow_; }

  // Room for n characters at the current place, or nullptr (the piece overflows).
  char* reserve(size_t n) {
    if (overflow_ || n > static_cast<size_t>(end_ - p_)) {
      overflow_ = true;
      return nullptr;
    }
    return p_;
  }
  void commit(size_t n) { p_ += n; }
  void put(char c) {
    if (char* p = reserve(1)) {
      *p = c;
      ++p_;
    }
  }
  void append(const char* text, size_t n) {
    if (char* p = reserve(n)) {
      std::memcpy(p, text, n);
      p_ += n;
    }
  }
  void fill(char c, size_t n) {
    if (char* p = reserve(n)) {
      std::memset(p, c, n);
      p_ += n;
    }
  }

 private:
  char* begin_;
  char* p_;
  char* end_;
  bool overflow_ = false;
};
using Piece = Sink;

// Text of `length` characters padded to the width; `digits` is not written yet.
void put_padded(Piece& out, const Spec& spec, const char* digits, size_t length, bool numeric) {
  const size_t width = static_cast<size_t>(spec.width);
  if (length >= width) {
    out.append(digits, length);
  } else if (spec.left) {
    out.append(digits, length);
    out.fill(' ', width - length);
  } else if (spec.zero && numeric) {
    const size_t sign = digits[0] == '-' ? 1 : 0;
    out.append(digits, sign);
    out.fill('0', width - length);
    out.append(digits + sign, length - sign);
  } else {
    out.fill(' ', width - length);
    out.append(digits, length);
  }
}

// The padding in front of a number of `length` characters (sign included) that is
// about to be written; returns the padding that goes behind it ("-" flag).
size_t pad_before(Piece& out, const Spec& spec, size_t length, bool negative) {
  const size_t width = static_cast<size_t>(spec.width);
  if (length >= width) {
    if (negative) out.put('-');
    return 0;
  }
  if (spec.left) {
    if (negative) out.put('-');
    return width - length;
  }
  if (spec.zero) {
    if (negative) out.put('-');
    out.fill('0', width - length);
  } else {
    out.fill(' ', width - length);
    if (negative) out.put('-');
  }
  return 0;
}

size_t decimal_digits(unsigned long long v) {
  // From the count of bits: 1233 / 4096 is just over log10(2), so `guess` is the digits
  // or one more.
  const auto guess = static_cast<size_t>((std::bit_width(v) * 1233) >> 12);
  return std::max<size_t>(guess + (v >= kPowersOfTen[guess] ? 1 : 0), 1);
}

// Writes the last `count` decimal digits of `v` so that they end at `end`, two at a
// time; returns what is left of `v`.
template <typename Unsigned>
Unsigned write_pairs_back(char* end, Unsigned v, size_t count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

// As write_pairs_back, faster: a long number is cut into groups of eight digits by one
// 64-bit division each, the halves of a group written side by side in 32 bits, and what
// fits 32 bits is written in them.
unsigned long long write_digits_back(char* end, unsigned long long v, size_t count) {
  constexpr uint32_t kGroup = 100'000'000;
  for (; count >= 8 && v > UINT32_MAX; count -= 8) {
    const auto group = static_cast<uint32_t>(v % kGroup);
    v /= kGroup;
    end -= 8;
    write_pairs_back(end + 8, group % 10000, 4);
    write_pairs_back(end + 4, group / 10000, 4);
  }
  if (v <= UINT32_MAX) return write_pairs_back(end, static_cast<uint32_t>(v), count);
  return write_pairs_back(end, v, count);
}

// The digits of `v`, exactly `count` of them (leading zeros when v is shorter).
void put_decimal(Piece& out, unsigned long long v, size_t count) {
  char* p = out.reserve(count);
  if (p == nullptr) return;
  write_digits_back(p + count, v, count);
  out.commit(count);
}

// The conversion alone, through the C library (flags not formatted here, a precision
// on an integer, a value that is not finite), as written in `single`.
template <typename T>
void put_by_library(Piece& out, const char* single, T value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  char text[400];
  const int n = std::snprintf(text, sizeof text, single, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof text) {
    out.append(text, static_cast<size_t>(n));
    return;
  }
  std::string large(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(large.data(), large.size(), single, value);
#pragma GCC diagnostic pop
  out.append(large.data(), static_cast<size_t>(n));
}

// The conversion's own text with the length modifier `length` ("ll" or "").
void single_spec(const Spec& spec, const char* length, char (&single)[64]) {
  size_t n = 0;
  single[n++] = '%';
  if (spec.left) single[n++] = '-';
  if (spec.zero) single[n++] = '0';
  if (spec.plus) single[n++] = '+';
  if (spec.space) single[n++] = ' ';
  if (spec.alternate) single[n++] = '#';
  n += static_cast<size_t>(std::snprintf(single + n, sizeof single - n, "%d", spec.width));
  if (spec.precision >= 0) {
    n += static_cast<size_t>(std::snprintf(single + n, sizeof single - n, ".%d", spec.precision));
  }
  for (const char* l = length; *l != '\0'; ++l) single[n++] = *l;
  single[n++] = spec.conversion;
  single[n] = '\0';
}

void put_integer(Piece& out, const Spec& spec, const FormatArg& argument) {
  const bool is_signed = spec.conversion == 'd' || spec.conversion == 'i';
  long long signed_value = 0;
  unsigned long long unsigned_value = 0;
  // The value as the conversion's C type reads it: 32 bits without "l", "ll" or "z".
  const bool wide =
      spec.length == Length::l || spec.length == Length::ll || spec.length == Length::z;
  if (is_signed) {
    signed_value = wide ? static_cast<long long>(as_unsigned(argument))
                        : static_cast<long long>(static_cast<int32_t>(as_unsigned(argument)));
    if (argument.kind == FormatArg::Kind::real) signed_value = as_signed(argument);
  } else {
    unsigned_value = wide ? as_unsigned(argument) : static_cast<uint32_t>(as_unsigned(argument));
  }
  if (spec.length == Length::hh) {
    signed_value = static_cast<signed char>(signed_value);
    unsigned_value = static_cast<unsigned char>(unsigned_value);
  } else if (spec.length == Length::h) {
    signed_value = static_cast<short>(signed_value);
    unsigned_value = static_cast<unsigned short>(unsigned_value);
  }
  if (spec.precision >= 0 || spec.other_flag) {
    char single[64];
    single_spec(spec, "ll", single);
    if (is_signed) {
      put_by_library(out, single, signed_value);
    } else {
      put_by_library(out, single, unsigned_value);
    }
    return;
  }
  const bool negative = is_signed && signed_value < 0;
  const unsigned long long magnitude =
      is_signed ? (negative ? 0ULL - static_cast<unsigned long long>(signed_value)
                            : static_cast<unsigned long long>(signed_value))
                : unsigned_value;
  if (spec.conversion == 'x' || spec.conversion == 'X') {
    const char* const digits = spec.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    size_t count = 1;
    for (unsigned long long v = magnitude >> 4; v != 0; v >>= 4) ++count;
    const size_t behind = pad_before(out, spec, count, false);
    if (char* p = out.reserve(count)) {
      unsigned long long v = magnitude;
      for (size_t i = count; i > 0; --i, v >>= 4) p[i - 1] = digits[v & 15];
      out.commit(count);
    }
    out.fill(' ', behind);
    return;
  }
  const size_t count = decimal_digits(magnitude);
  const size_t behind = pad_before(out, spec, count + (negative ? 1 : 0), negative);
  put_decimal(out, magnitude, count);
  out.fill(' ', behind);
}

// The count of 10^-precision in `value` (up to 15 decimals, below 2^63 / 10^precision):
// the exact binary value times 10^precision, rounded to nearest with ties to even, as
// the C library rounds. False when out of range or not finite.
bool fixed_count(double value, int precision, uint64_t& whole, bool& negative) {
  if (precision < 0 || precision > 15) return false;
  // Nearly always the double product tells: it is the exact one within half a unit in
  // its last place, so when its nearest integer is farther from a half than that, the
  // exact product has the same nearest integer.
  static constexpr double kScales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double product = std::fabs(value) * kScales[precision];
  if (product < 0x1p52) {
    const double nearest = nearest_integer(product);
    if (0.5 - std::fabs(product - nearest) > product * 0x1p-52) {
      whole = static_cast<uint64_t>(nearest);
      negative = std::signbit(value);
      return true;
    }
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0x7FF) return false;  // not finite
  // value = mantissa * 2^exponent exactly.
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  __extension__ typedef unsigned __int128 Wide;
  const Wide scaled = static_cast<Wide>(mantissa) * kPowersOfTen[precision];
  whole = 0;
  if (exponent >= 0) {
    // Up to 2^63 only: 53 bits of mantissa shifted by at most 10.
    if (exponent > 10 || (scaled << exponent) >> 63 != 0) return false;
    whole = static_cast<uint64_t>(scaled << exponent);
  } else if (const int shift = -exponent; shift < 128) {
    const Wide quotient = scaled >> shift;
    if (quotient >> 63 != 0) return false;
    whole = static_cast<uint64_t>(quotient);
    const Wide rest = scaled & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }
  return true;
}

// `whole` with the point `decimals` digits from the right and at least one digit in
// front of it, padded to `width` as printf pads (`left`: "-", `zero`: "0"), written in
// one reservation.
void put_fixed_count(Piece& out, uint64_t whole, bool negative, size_t decimals, size_t width,
                     bool left, bool zero) {
  const size_t digits = std::max(decimal_digits(whole), decimals + 1);
  const size_t text_length = digits + (decimals > 0 ? 1 : 0);
  const size_t length = text_length + (negative ? 1 : 0);
  const size_t total = std::max(length, width);
  char* at = out.reserve(total);
  if (at == nullptr) return;  // the piece overflows and is formatted again
  const size_t pad = total - length;
  if (left || pad == 0) {
    if (negative) *at++ = '-';
  } else if (zero) {
    if (negative) *at++ = '-';
    std::memset(at, '0', pad);
    at += pad;
  } else {
    std::memset(at, ' ', pad);
    at += pad;
    if (negative) *at++ = '-';
  }
  whole = write_digits_back(at + text_length, whole, decimals);
  if (decimals > 0) at[digits - decimals] = '.';
  write_digits_back(at + digits - decimals, whole, digits - decimals);
  if (left) std::memset(at + text_length, ' ', pad);
  out.commit(total);
}

// Fixed notation with up to 15 decimals for a value below 2^63 / 10^precision, exactly
// rounded. False when out of range (nothing is written then).
bool put_fixed_exact(Piece& out, const Spec& spec, double value, int precision) {
  uint64_t whole = 0;
  bool negative = false;
  if (!fixed_count(value, precision, whole, negative)) return false;
  put_fixed_count(out, whole, negative, static_cast<size_t>(precision),
                  static_cast<size_t>(spec.width), spec.left, spec.zero);
  return true;
}

void put_real(Piece& out, const Spec& spec, const FormatArg& argument) {
  const double value = as_real(argument);
  const int precision = spec.precision < 0 ? 6 : spec.precision;
  if (!std::isfinite(value) || spec.other_flag || spec.conversion != 'f') {
    char single[64];
    single_spec(spec, "", single);
    put_by_library(out, single, value);
    return;
  }
  if (put_fixed_exact(out, spec, value, precision)) return;
  char digits[700];  // 309 digits of the largest double, the point and 256 decimals
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return;
  put_padded(out, spec, digits, static_cast<size_t>(r.ptr - digits), true);
}

void put_conversion(Piece& out, const Spec& spec, const FormatArg& argument) {
  switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      put_integer(out, spec, argument);
      return;
    case 'c': {
      const char c = static_cast<char>(as_signed(argument));
      put_padded(out, spec, &c, 1, false);
      return;
    }
    case 's': {
      const char* text = as_text(argument);
      if (text == nullptr || spec.other_flag) {
        char single[64];
        single_spec(spec, "", single);
        put_by_library(out, single, text);
        return;
      }
      const size_t length = spec.precision < 0 ? std::strlen(text)
                                               : strnlen(text, static_cast<size_t>(spec.precision));
      put_padded(out, spec, text, length, false);
      return;
    }
    default:
      put_real(out, spec, argument);
      return;
  }
}

// The arguments of format_to: taken in order from the list, whatever the conversion.
class ListArguments {
 public:
  static constexpr bool kKeepsTextThatIsNoConversion = true;
  explicit ListArguments(std::span<const FormatArg> list) : args_(list) {}
  bool star(long long& value) {
    value = as_signed(args_.next());
    return true;
  }
  bool argument(const Spec&, FormatArg& value) {
    value = args_.next();
    return true;
  }

 private:
  Arguments args_;
};

// The arguments of format_text: read from a va_list as the conversion's C type. False
// for what is left to vsnprintf: a directive not parsed here, a length modifier the
// conversion does not take, a "*" beyond the widths formatted here.
class VariadicArguments {
 public:
  static constexpr bool kKeepsTextThatIsNoConversion = false;
  explicit VariadicArguments(va_list& args) : args_(args) {}
  bool star(long long& value) {
    value = va_arg(args_, int);
    return value >= -4096 && value <= 4096;
  }
  bool argument(const Spec& spec, FormatArg& value) {
    switch (spec.conversion) {
      case 'd':
      case 'i':
        switch (spec.length) {
          case Length::l:
            value = FormatArg(va_arg(args_, long));
            return true;
          case Length::ll:
            value = FormatArg(va_arg(args_, long long));
            return true;
          case Length::z:
            value = FormatArg(va_arg(args_, std::make_signed_t<size_t>));
            return true;
          default:
            value = FormatArg(va_arg(args_, int));
            return true;
        }
      case 'u':
      case 'x':
      case 'X':
        switch (spec.length) {
          case Length::l:
            value = FormatArg(va_arg(args_, unsigned long));
            return true;
          case Length::ll:
            value = FormatArg(va_arg(args_, unsigned long long));
            return true;
          case Length::z:
            value = FormatArg(va_arg(args_, size_t));
            return true;
          default:
            value = FormatArg(va_arg(args_, unsigned));
            return true;
        }
      case 'c':
        if (spec.length != Length::none) return false;
        value = FormatArg(va_arg(args_, int));
        return true;
      case 's':
        if (spec.length != Length::none) return false;
        value = FormatArg(va_arg(args_, const char*));
        return true;
      default:  // the real conversions
        if (spec.length != Length::none && spec.length != Length::l) return false;
        value = FormatArg(va_arg(args_, double));
        return true;
    }
  }

 private:
  va_list& args_;
};

// Formats the whole text into `piece`; false when `source` leaves it to the C library.
template <typename Source>
bool format_with(Piece& piece, const char* format, Source& source) {
  const char* p = format;
  while (*p != '\0' && !piece.overflow()) {
    if (*p != '%') {
      const char* end = std::strchr(p, '%');
      const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
      piece.append(p, n);
      p += n;
      continue;
    }
    if (p[1] == '%') {
      piece.put('%');
      p += 2;
      continue;
    }
    Spec spec;
    if (!parse_spec(p + 1, spec)) {
      // Not a conversion: the text stays as it is, as the C library leaves it.
      if (!Source::kKeepsTextThatIsNoConversion) return false;
      piece.put(*p++);
      continue;
    }
    if (spec.width_from_argument) {
      long long width = 0;
      if (!source.star(width)) return false;
      spec.left = spec.left || width < 0;
      spec.width = static_cast<int>(std::min<long long>(width < 0 ? -width : width, 4096));
    }
    if (spec.precision_from_argument) {
      long long precision = 0;
      if (!source.star(precision)) return false;
      spec.precision = precision < 0 ? -1 : static_cast<int>(std::min<long long>(precision, 4096));
    }
    FormatArg value(0);
    if (!source.argument(spec, value)) return false;
    put_conversion(piece, spec, value);
    p = spec.end;
  }
  return true;
}

}  // namespace

size_t format_to(char* buffer, size_t room, const char* format, std::span<const FormatArg> list) {
  Piece piece(buffer, room);
  ListArguments source(list);
  format_with(piece, format, source);
  return piece.overflow() ? kFormatTooLong : piece.size();
}

int format_text(char* out, size_t size, const char* format, va_list args) {
  if (size > 0) {
    va_list mine;
    va_copy(mine, args);
    Piece piece(out, size - 1);
    VariadicArguments source(mine);
    const bool done = format_with(piece, format, source);
    va_end(mine);
    if (done && !piece.overflow()) {
      out[piece.size()] = '\0';
      return static_cast<int>(piece.size());
    }
  }
  return std::vsnprintf(out, size, format, args);
}

int format_text(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = format_text(out, size, format, args);
  va_end(args);
  return n;
}

__attribute__((flatten)) size_t format_parsed_to(char* buffer, size_t room, const char* text,
                                                 const format_detail::CompactSpec* specs,
                                                 size_t tail_begin, size_t tail_size,
                                                 std::span<const FormatArg> list) {
  Piece piece(buffer, room);
  for (size_t i = 0; i < list.size(); ++i) {
    const format_detail::CompactSpec& c = specs[i];
    piece.append(text + c.literal_begin, c.literal_size);
    const FormatArg& value = list[i];
    // Most columns are a plain %d of a value that fits an int: written here directly.
    if (c.conversion == 'd' && c.flags == 0 && c.width == 0 && c.precision < 0 &&
        c.length == Length::none && value.kind == FormatArg::Kind::integer && value.bytes <= 4) {
      if (char* p = piece.reserve(12)) {
        const std::to_chars_result r =
            std::to_chars(p, p + 12, static_cast<int32_t>(static_cast<uint32_t>(value.integer)));
        piece.commit(static_cast<size_t>(r.ptr - p));
      }
      continue;
    }
    // And most of the others a "%W.Pf" of a double, also written here.
    if (c.conversion == 'f' && (c.flags & ~3) == 0 && value.kind == FormatArg::Kind::real) {
      const int precision = c.precision < 0 ? 6 : c.precision;
      uint64_t whole = 0;
      bool negative = false;
      if (fixed_count(value.real, precision, whole, negative)) {
        put_fixed_count(piece, whole, negative, static_cast<size_t>(precision), c.width,
                        (c.flags & 1) != 0, (c.flags & 2) != 0);
        continue;
      }
    }
    put_conversion(piece, format_detail::expand(c), value);
  }
  piece.append(text + tail_begin, tail_size);
  return piece.overflow() ? kFormatTooLong : piece.size();
}

void append_format(std::string& out, const char* format, std::span<const FormatArg> list) {
  char text[512];
  if (const size_t n = format_to(text, sizeof text, format, list); n != kFormatTooLong) {
    out.append(text, n);
    return;
  }
  // Longer than the buffer: formatted again with room enough.
  for (size_t room = 4096;; room *= 4) {
    std::string large(room, '\0');
    const size_t n = format_to(large.data(), room, format, list);
    if (n != kFormatTooLong) {
      out.append(large.data(), n);
      return;
    }
  }
}

SecondsText truncated_seconds_text(double seconds, int width, int places) {
  SecondsText out{};
  places = std::clamp(places, 0, 9);
  width = std::clamp(width, 0, 30);
  const TruncatedSeconds t = truncate_seconds(seconds, places);
  if (!t.split) {
    format_text(out.text, sizeof out.text, "%0*.*f", width, places, seconds);
    return out;
  }
  // The whole seconds take what the sign, the point and the places leave of the width.
  const int whole_width = std::max(width - (t.negative ? 1 : 0) - (places > 0 ? places + 1 : 0), 1);
  const char* sign = t.negative ? "-" : "";
  if (places == 0) {
    format_text(out.text, sizeof out.text, "%s%0*llu", sign, whole_width,
                static_cast<unsigned long long>(t.whole));
  } else {
    format_text(out.text, sizeof out.text, "%s%0*llu.%0*u", sign, whole_width,
                static_cast<unsigned long long>(t.whole), places, t.places);
  }
  return out;
}

}  // namespace rx
