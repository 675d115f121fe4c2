#include "conversions/text_format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rx {

namespace {

enum class Length { none, hh, h, l, ll, z };

struct Spec {
  bool left = false;        // "-"
  bool zero = false;        // "0"
  bool other_flag = false;  // "+", " " or "#": left to the C library
  int width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::none;
  char conversion = 0;
  const char* begin = nullptr;  // the "%"
  const char* end = nullptr;    // behind the conversion character
};

// Parses one conversion after its "%"; false when it is not one formatted here (the
// whole format then goes to vsnprintf, since the argument types are not known).
bool parse_spec(const char* p, Spec& spec) {
  spec.begin = p - 1;
  for (;; ++p) {
    if (*p == '-') {
      spec.left = true;
    } else if (*p == '0') {
      spec.zero = true;
    } else if (*p == '+' || *p == ' ' || *p == '#') {
      spec.other_flag = true;
    } else {
      break;
    }
  }
  while (*p >= '0' && *p <= '9') {
    spec.width = spec.width * 10 + (*p++ - '0');
    if (spec.width > 4096) return false;
  }
  if (*p == '*') return false;
  if (*p == '.') {
    ++p;
    if (*p == '*') return false;
    spec.precision = 0;
    while (*p >= '0' && *p <= '9') {
      spec.precision = spec.precision * 10 + (*p++ - '0');
      if (spec.precision > 4096) return false;
    }
  }
  if (*p == 'h') {
    ++p;
    spec.length = Length::h;
    if (*p == 'h') {
      ++p;
      spec.length = Length::hh;
    }
  } else if (*p == 'l') {
    ++p;
    spec.length = Length::l;
    if (*p == 'l') {
      ++p;
      spec.length = Length::ll;
    }
  } else if (*p == 'z') {
    ++p;
    spec.length = Length::z;
  }
  switch (*p) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'f':
    case 'F':
    case 'c':
    case 's':
      spec.conversion = *p;
      spec.end = p + 1;
      return true;
    default:
      return false;
  }
}

// The conversion alone, through the C library (flags it does not format here, a
// precision on an integer, a value that is not finite).
template <typename T>
void append_by_library(std::string& out, const Spec& spec, T value) {
  char single[64];
  const size_t length = static_cast<size_t>(spec.end - spec.begin);
  if (length >= sizeof single) return;
  std::memcpy(single, spec.begin, length);
  single[length] = '\0';
  char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(text, sizeof text, single, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof text) {
    out.append(text, static_cast<size_t>(n));
    return;
  }
  std::vector<char> large(static_cast<size_t>(n) + 1);
  std::snprintf(large.data(), large.size(), single, value);
#pragma GCC diagnostic pop
  out.append(large.data(), static_cast<size_t>(n));
}

// `digits` (with a leading "-" when negative) padded to the width.
void append_padded(std::string& out, const Spec& spec, const char* digits, size_t length,
                   bool numeric) {
  const size_t width = static_cast<size_t>(spec.width);
  if (length >= width) {
    out.append(digits, length);
  } else if (spec.left) {
    out.append(digits, length);
    out.append(width - length, ' ');
  } else if (spec.zero && numeric) {
    size_t sign = digits[0] == '-' ? 1 : 0;
    out.append(digits, sign);
    out.append(width - length, '0');
    out.append(digits + sign, length - sign);
  } else {
    out.append(width - length, ' ');
    out.append(digits, length);
  }
}

void append_integer(std::string& out, const Spec& spec, va_list& args) {
  const bool is_signed = spec.conversion == 'd' || spec.conversion == 'i';
  long long signed_value = 0;
  unsigned long long unsigned_value = 0;
  switch (spec.length) {
    case Length::none:
    case Length::hh:
    case Length::h:
      if (is_signed) {
        signed_value = va_arg(args, int);
      } else {
        unsigned_value = va_arg(args, unsigned);
      }
      break;
    case Length::l:
      if (is_signed) {
        signed_value = va_arg(args, long);
      } else {
        unsigned_value = va_arg(args, unsigned long);
      }
      break;
    case Length::ll:
      if (is_signed) {
        signed_value = va_arg(args, long long);
      } else {
        unsigned_value = va_arg(args, unsigned long long);
      }
      break;
    case Length::z:
      if (is_signed) {
        signed_value = static_cast<long long>(va_arg(args, ptrdiff_t));
      } else {
        unsigned_value = va_arg(args, size_t);
      }
      break;
  }
  if (spec.length == Length::hh) {
    signed_value = static_cast<signed char>(signed_value);
    unsigned_value = static_cast<unsigned char>(unsigned_value);
  } else if (spec.length == Length::h) {
    signed_value = static_cast<short>(signed_value);
    unsigned_value = static_cast<unsigned short>(unsigned_value);
  }
  if (spec.precision >= 0 || spec.other_flag) {
    // The conversion rebuilt with the length "ll", since the value is held widened.
    char single[64];
    size_t n = 0;
    single[n++] = '%';
    for (const char* p = spec.begin + 1; p < spec.end && n < 40; ++p) {
      if (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
        single[n++] = *p;
      } else {
        break;
      }
    }
    std::to_chars_result w = std::to_chars(single + n, single + 52, spec.width);
    n = static_cast<size_t>(w.ptr - single);
    if (spec.precision >= 0) {
      single[n++] = '.';
      w = std::to_chars(single + n, single + 60, spec.precision);
      n = static_cast<size_t>(w.ptr - single);
    }
    single[n++] = 'l';
    single[n++] = 'l';
    single[n++] = spec.conversion;
    Spec rebuilt = spec;
    rebuilt.begin = single;
    rebuilt.end = single + n;
    if (is_signed) {
      append_by_library(out, rebuilt, signed_value);
    } else {
      append_by_library(out, rebuilt, unsigned_value);
    }
    return;
  }
  char digits[32];
  std::to_chars_result r;
  if (is_signed) {
    r = std::to_chars(digits, digits + sizeof digits, signed_value);
  } else {
    r = std::to_chars(digits, digits + sizeof digits, unsigned_value,
                      spec.conversion == 'u' ? 10 : 16);
    if (spec.conversion == 'X') {
      for (char* p = digits; p < r.ptr; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
      }
    }
  }
  append_padded(out, spec, digits, static_cast<size_t>(r.ptr - digits), true);
}

void append_real(std::string& out, const Spec& spec, va_list& args) {
  const double value = va_arg(args, double);
  if (!std::isfinite(value) || spec.other_flag || spec.conversion == 'F') {
    append_by_library(out, spec, value);
    return;
  }
  char digits[400];
  const int precision = spec.precision < 0 ? 6 : spec.precision;
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) {
    append_by_library(out, spec, value);
    return;
  }
  append_padded(out, spec, digits, static_cast<size_t>(r.ptr - digits), true);
}

void append_conversion(std::string& out, const Spec& spec, va_list& args) {
  switch (spec.conversion) {
    case 'f':
    case 'F':
      append_real(out, spec, args);
      return;
    case 'c': {
      const char c = static_cast<char>(va_arg(args, int));
      append_padded(out, spec, &c, 1, false);
      return;
    }
    case 's': {
      const char* text = va_arg(args, const char*);
      if (text == nullptr || spec.other_flag) {
        append_by_library(out, spec, text);
        return;
      }
      size_t length = spec.precision < 0 ? std::strlen(text)
                                         : strnlen(text, static_cast<size_t>(spec.precision));
      append_padded(out, spec, text, length, false);
      return;
    }
    default:
      append_integer(out, spec, args);
      return;
  }
}

void append_by_vsnprintf(std::string& out, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
    out.append(text, static_cast<size_t>(n));
  } else if (n >= 0) {
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, again);
    out.resize(start + static_cast<size_t>(n));
  }
#pragma GCC diagnostic pop
  va_end(again);
}

}  // namespace

void append_format(std::string& out, const char* format, va_list args) {
  const size_t start = out.size();
  va_list list;
  va_copy(list, args);
  const char* p = format;
  for (;;) {
    // Literal text, usually a comma.
    while (*p != '\0' && *p != '%') out.push_back(*p++);
    if (*p == '\0') break;
    if (p[1] == '%') {
      out.push_back('%');
      p += 2;
      continue;
    }
    Spec spec;
    if (!parse_spec(p + 1, spec)) {
      // Not one of the conversions formatted here: the whole format, from its start,
      // goes to the C library with the arguments as they were.
      out.resize(start);
      va_end(list);
      append_by_vsnprintf(out, format, args);
      return;
    }
    append_conversion(out, spec, list);
    p = spec.end;
  }
  va_end(list);
}

void append_formatted(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_format(out, format, args);
  va_end(args);
}

}  // namespace rx
