/*
 * Formats printf-style text into a caller's buffer, handling the common directives directly and
 * handing the rest to the C library. The parser reads each directive into a Spec, takes its
 * argument from the list, and a put_ helper turns the value into characters that all pass through
 * one Sink. The Sink stores what fits and counts everything, so the result means the same as that
 * of vsnprintf. Whenever a directive is not handled, the partial output is dropped and vsnprintf
 * formats the whole text again from the untouched argument list.
 */
#include "conversions/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rx {

namespace {

// The longest fixed-point text handled here: DBL_MAX has 309 integer digits.
constexpr int kLongestPrecision = 40;
// Room for 309 integer digits, the point and 40 decimals, which is 350 characters.
constexpr size_t kNumberBuffer = 400;

// What one directive asked for.
struct Spec {
  bool left = false;   // '-'
  bool zero = false;   // '0'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  int width = 0;
  // -1 means no precision was given, which differs from an explicit 0.
  int precision = -1;
  enum class Length { none, hh, h, l, ll, z } length = Length::none;
};

// Output that counts what does not fit.
class Sink {
 public:
  // One byte is held back for the terminator. With size 0 the limit is 0 too, so nothing is ever
  // written through out.
  Sink(char* out, size_t size) : out_(out), limit_(size > 0 ? size - 1 : 0) {}
  void put(char c) {
    if (length_ < limit_) out_[length_] = c;
    ++length_;
  }
  void put(const char* text, size_t n) {
    // The test comes first because limit_ - length_ is unsigned and would wrap once length_ has
    // passed the limit.
    if (length_ < limit_) std::memcpy(out_ + length_, text, std::min(n, limit_ - length_));
    length_ += n;
  }
  void repeat(char c, int n) {
    for (int i = 0; i < n; ++i) put(c);
  }
  void finish(size_t size) {
    // Kept apart from put so that the terminator is not counted. With size 4 and the text "12345",
    // the buffer holds "123" and length() is 5.
    if (size > 0) out_[std::min(length_, limit_)] = '\0';
  }
  size_t length() const { return length_; }

 private:
  char* out_;
  size_t limit_;
  size_t length_ = 0;
};

// A sign (or none), then digits, padded to the width as the flags say.
void put_padded(Sink& sink, const Spec& spec, char sign, const char* digits, size_t n,
                bool zero_allowed) {
  const int body = static_cast<int>(n) + (sign != 0 ? 1 : 0);
  const int pad = spec.width > body ? spec.width - body : 0;
  // Tested before the zero flag, so '-' wins when both are given.
  if (spec.left) {
    if (sign != 0) sink.put(sign);
    sink.put(digits, n);
    sink.repeat(' ', pad);
  } else if (spec.zero && zero_allowed) {
    // The sign goes ahead of the zeros: -42 with "%06d" has a body of 3 and a pad of 3, giving
    // "-00042".
    if (sign != 0) sink.put(sign);
    sink.repeat('0', pad);
    sink.put(digits, n);
  } else {
    sink.repeat(' ', pad);
    if (sign != 0) sink.put(sign);
    sink.put(digits, n);
  }
}

// '+' takes precedence over the blank flag; 0 means no sign character and adds nothing to the
// width.
char sign_of(bool negative, const Spec& spec) {
  if (negative) return '-';
  if (spec.plus) return '+';
  if (spec.space) return ' ';
  return 0;
}

void put_signed(Sink& sink, const Spec& spec, long long value) {
  char digits[24];
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative value defined, since its magnitude
  // does not fit a long long.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
  const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
  put_padded(sink, spec, sign_of(negative, spec), digits, static_cast<size_t>(r.ptr - digits),
             true);
}

void put_unsigned(Sink& sink, const Spec& spec, unsigned long long value, int base, bool upper) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value, base);
  const size_t n = static_cast<size_t>(r.ptr - digits);
  if (upper) {
    for (size_t i = 0; i < n; ++i) {
      // to_chars writes hexadecimal letters in lower case, and the decimal digits sort below 'a',
      // so they stay as they are.
      if (digits[i] >= 'a') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
    }
  }
  put_padded(sink, spec, 0, digits, n, true);
}

// False when the value needs the C library (infinite or not a number).
bool put_fixed(Sink& sink, const Spec& spec, double value) {
  if (!std::isfinite(value)) return false;
  char digits[kNumberBuffer];
  // signbit rather than a comparison with 0, so that negative zero keeps its '-' as in printf.
  const bool negative = std::signbit(value);
  const int precision = spec.precision < 0 ? 6 : spec.precision;
  // The magnitude is converted without its sign so that put_padded can place zeros between the
  // two. With "%06.3f", 5.25 becomes "5.250" and then "05.250".
  const auto r = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                               std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return false;
  put_padded(sink, spec, sign_of(negative, spec), digits, static_cast<size_t>(r.ptr - digits),
             true);
  return true;
}

void put_text(Sink& sink, const Spec& spec, const char* text, size_t n) {
  put_padded(sink, spec, 0, text, n, false);
}

// The list is taken by reference so that each read moves the caller's position on. Types narrower
// than int arrive promoted, so they are read as int and then cut back to their own width.
long long signed_argument(va_list& args, Spec::Length length) {
  switch (length) {
    case Spec::Length::hh:
      return static_cast<signed char>(va_arg(args, int));
    case Spec::Length::h:
      return static_cast<short>(va_arg(args, int));
    case Spec::Length::l:
      return va_arg(args, long);
    case Spec::Length::ll:
      return va_arg(args, long long);
    case Spec::Length::z:
      return static_cast<long long>(va_arg(args, size_t));
    case Spec::Length::none:
      break;
  }
  return va_arg(args, int);
}

unsigned long long unsigned_argument(va_list& args, Spec::Length length) {
  switch (length) {
    case Spec::Length::hh:
      return static_cast<unsigned char>(va_arg(args, unsigned));
    case Spec::Length::h:
      return static_cast<unsigned short>(va_arg(args, unsigned));
    case Spec::Length::l:
      return va_arg(args, unsigned long);
    case Spec::Length::ll:
      return va_arg(args, unsigned long long);
    case Spec::Length::z:
      return va_arg(args, size_t);
    case Spec::Length::none:
      break;
  }
  return va_arg(args, unsigned);
}

// Formats the whole text; false when a directive is not one handled here (the caller
// then leaves it all to vsnprintf).
bool format_fast(Sink& sink, const char* format, va_list& args) {
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      const char* end = std::strchr(p, '%');
      const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
      sink.put(p, n);
      p += n;
      continue;
    }
    ++p;
    if (*p == '%') {
      sink.put('%');
      ++p;
      continue;
    }
    // A fresh Spec for each directive, so no flag or width carries over to the next.
    Spec spec;
    for (;; ++p) {
      if (*p == '-') {
        spec.left = true;
      } else if (*p == '0') {
        // Only a '0' ahead of the width gets here; the one in "%10d" is read as part of the
        // number.
        spec.zero = true;
      } else if (*p == '+') {
        spec.plus = true;
      } else if (*p == ' ') {
        spec.space = true;
      } else {
        break;
      }
    }
    if (*p == '*') {
      const int width = va_arg(args, int);
      if (width < 0) {
        spec.left = true;
        // A negative width argument means left-justify in its absolute value. INT32_MIN has no
        // positive counterpart, so it is not negated.
        spec.width = width == INT32_MIN ? 0 : -width;
      } else {
        spec.width = width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        spec.width = spec.width * 10 + (*p - '0');
        // Checked after every digit, so the multiplication cannot overflow however long the number
        // is.
        if (spec.width > 4096) return false;
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') return false;
      // A point with no digits after it means precision 0, not the default of 6.
      spec.precision = 0;
      while (*p >= '0' && *p <= '9') {
        spec.precision = spec.precision * 10 + (*p - '0');
        if (spec.precision > kLongestPrecision) return false;
        ++p;
      }
    }
    if (*p == 'h') {
      spec.length = p[1] == 'h' ? Spec::Length::hh : Spec::Length::h;
      p += p[1] == 'h' ? 2 : 1;
    } else if (*p == 'l') {
      spec.length = p[1] == 'l' ? Spec::Length::ll : Spec::Length::l;
      p += p[1] == 'l' ? 2 : 1;
    } else if (*p == 'z') {
      spec.length = Spec::Length::z;
      ++p;
    }
    // If the format ends inside a directive, this reads the terminator and steps past it; the
    // default case then returns before p is read again.
    const char conversion = *p++;
    switch (conversion) {
      case 'd':
      case 'i':
        // A precision on an integer (a minimum of digits) is the C library's.
        if (spec.precision >= 0) return false;
        put_signed(sink, spec, signed_argument(args, spec.length));
        break;
      case 'u':
      case 'x':
      case 'X':
        if (spec.precision >= 0 || spec.plus || spec.space) return false;
        put_unsigned(sink, spec, unsigned_argument(args, spec.length), conversion == 'u' ? 10 : 16,
                     conversion == 'X');
        break;
      case 'f':
      case 'F':
        // An 'l' changes nothing for 'f', because the argument is a double either way.
        if (spec.length != Spec::Length::none && spec.length != Spec::Length::l) return false;
        if (!put_fixed(sink, spec, va_arg(args, double))) return false;
        break;
      case 'c': {
        if (spec.length != Spec::Length::none || spec.precision >= 0 || spec.zero) return false;
        const char c = static_cast<char>(va_arg(args, int));
        // The length is passed explicitly, so a zero character is output and counted like any
        // other.
        put_text(sink, spec, &c, 1);
        break;
      }
      case 's': {
        if (spec.length != Spec::Length::none || spec.zero) return false;
        const char* text = va_arg(args, const char*);
        if (text == nullptr) return false;
        // strnlen stops at the precision, so a text cut by it needs no terminator within that
        // range.
        const size_t n = spec.precision >= 0 ? strnlen(text, static_cast<size_t>(spec.precision))
                                             : std::strlen(text);
        put_text(sink, spec, text, n);
        break;
      }
      default:
        // Other conversions, and flags such as '#' that the flag loop does not know, end up here.
        return false;
    }
  }
  return true;
}

}  // namespace

int format_text(char* out, size_t size, const char* format, va_list args) {
  va_list mine;
  // The fast path reads from a copy, leaving args at the first argument for vsnprintf.
  va_copy(mine, args);
  Sink sink(out, size);
  const bool done = format_fast(sink, format, mine);
  va_end(mine);
  // vsnprintf starts again at out[0], overwriting whatever the fast path had already stored.
  if (!done) return std::vsnprintf(out, size, format, args);
  sink.finish(size);
  // The full length, not the stored one: a result of size or more tells the caller that the text
  // was cut.
  return static_cast<int>(sink.length());
}

int format_text(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = format_text(out, size, format, args);
  va_end(args);
  return n;
}

}  // namespace rx
