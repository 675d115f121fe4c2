#pragma once
// printf-style formatting for the pages and the logs. The text is exactly what snprintf
// writes in the C locale for the same format and values. The common conversions (d i u x
// X f c s with the flags "-" and "0", a width, a precision and the length modifiers hh h
// l ll z) are formatted here, integers and fixed-point numbers without the C library's
// slow path; any other goes to snprintf on its own. The logs pass their arguments typed
// (as the C library's variadic call would promote them), so no va_list is built per
// column; the pages pass a va_list (format_text).
#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rx {

// One argument, promoted as in a variadic call: integers narrower than int become int.
struct FormatArg {
  enum class Kind : uint8_t { integer, real, text };

  template <std::integral T>
  constexpr FormatArg(T value)  // NOLINT: implicit, like a variadic argument
      : kind(Kind::integer),
        bytes(sizeof(T) < sizeof(int) ? sizeof(int) : sizeof(T)),
        is_unsigned(std::is_unsigned_v<T> && sizeof(T) >= sizeof(int)),
        integer(static_cast<long long>(value)) {}
  constexpr FormatArg(double value) : kind(Kind::real), real(value) {}       // NOLINT
  constexpr FormatArg(const char* value) : kind(Kind::text), text(value) {}  // NOLINT

  Kind kind;
  uint8_t bytes = 0;         // of the promoted integer type
  bool is_unsigned = false;  // of the promoted integer type
  union {
    long long integer;
    double real;
    const char* text;
  };
};

// Writes the piece into `buffer`; returns its length, or kFormatTooLong when it needs
// more than `room` characters.
inline constexpr size_t kFormatTooLong = SIZE_MAX;
size_t format_to(char* buffer, size_t room, const char* format, std::span<const FormatArg> args);
void append_format(std::string& out, const char* format, std::span<const FormatArg> args);

// As vsnprintf: writes at most `size` bytes including the terminating NUL and returns
// the length the whole text has (which may be more than was written).
int format_text(char* out, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int format_text(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The whole text of `format` with `args` handed to `write` as one string_view: formatted
// on the stack when it fits 512 bytes, otherwise again into a buffer of its length.
// Nothing is written when the format is refused.
template <typename Write>
void format_text_to(Write&& write, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));
template <typename Write>
void format_text_to(Write&& write, const char* format, va_list args) {
  char buffer[512];
  va_list copy;
  va_copy(copy, args);
  const int n = format_text(buffer, sizeof buffer, format, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
    write(std::string_view(buffer, static_cast<size_t>(n)));
  } else if (n >= 0) {
    std::string large(static_cast<size_t>(n), '\0');
    format_text(large.data(), large.size() + 1, format, copy);
    write(std::string_view(large));
  }
  va_end(copy);
}

namespace format_detail {

enum class Length { none, hh, h, l, ll, z };

struct Spec {
  bool left = false;        // "-"
  bool zero = false;        // "0"
  bool other_flag = false;  // "+", " " or "#": left to the C library
  int width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::none;
  char conversion = 0;
  bool plus = false, space = false, alternate = false;  // "+", " ", "#"
  const char* end = nullptr;                            // behind the conversion character
  bool width_from_argument = false;                     // "*"
  bool precision_from_argument = false;                 // ".*"
};

// Parses one conversion after its "%"; false when the text is no conversion (it is
// then written as it stands, as the C library does).
constexpr bool parse_spec(const char* p, Spec& spec) {
  for (;; ++p) {
    if (*p == '-') {
      spec.left = true;
    } else if (*p == '0') {
      spec.zero = true;
    } else if (*p == '+' || *p == ' ' || *p == '#') {
      spec.other_flag = true;
      spec.plus = spec.plus || *p == '+';
      spec.space = spec.space || *p == ' ';
      spec.alternate = spec.alternate || *p == '#';
    } else {
      break;
    }
  }
  if (*p == '*') {
    spec.width_from_argument = true;
    ++p;
  }
  while (*p >= '0' && *p <= '9') {
    spec.width = spec.width * 10 + (*p++ - '0');
    if (spec.width > 256) return false;
  }
  if (*p == '.') {
    ++p;
    spec.precision = 0;
    if (*p == '*') {
      spec.precision_from_argument = true;
      ++p;
    }
    while (*p >= '0' && *p <= '9') {
      spec.precision = spec.precision * 10 + (*p++ - '0');
      if (spec.precision > 256) return false;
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
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      spec.conversion = *p;
      spec.end = p + 1;
      return true;
    default:
      return false;
  }
}

constexpr bool is_integer_conversion(char c) {
  return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'c';
}
constexpr bool is_real_conversion(char c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
         c == 'A';
}

// One conversion of a format parsed when compiled, with the literal text in front of
// it (offsets into the format).
struct CompactSpec {
  uint8_t literal_begin = 0, literal_size = 0;
  char conversion = 0;
  uint8_t flags = 0;  // 1 "-", 2 "0", 4 "+", 8 " ", 16 "#"
  uint8_t width = 0;
  int8_t precision = -1;
  Length length = Length::none;
};

constexpr Spec expand(const CompactSpec& c) {
  Spec spec;
  spec.left = (c.flags & 1) != 0;
  spec.zero = (c.flags & 2) != 0;
  spec.plus = (c.flags & 4) != 0;
  spec.space = (c.flags & 8) != 0;
  spec.alternate = (c.flags & 16) != 0;
  spec.other_flag = spec.plus || spec.space || spec.alternate;
  spec.width = c.width;
  spec.precision = c.precision;
  spec.length = c.length;
  spec.conversion = c.conversion;
  return spec;
}

}  // namespace format_detail

// A format checked against its arguments and parsed when the program is compiled. A
// format with "%%" or "*", or too long for the offsets, is parsed at run time instead.
template <typename... Args>
struct FormatString {
  template <typename T>
  requires std::convertible_to<const T&, const char*>
  consteval FormatString(const T& format)  // NOLINT: implicit, like a string literal
      : text(format) {
    constexpr char kinds[sizeof...(Args) + 1] = {(std::is_integral_v<Args>         ? 'i'
                                                  : std::is_floating_point_v<Args> ? 'r'
                                                                                   : 's')...,
                                                 0};
    size_t literal = 0;
    size_t count = 0;
    size_t i = 0;
    bool simple = true;
    while (text[i] != '\0') {
      if (text[i] != '%') {
        ++i;
        continue;
      }
      if (text[i + 1] == '%') {
        simple = false;  // (its arguments are still checked below)
        i += 2;
        continue;
      }
      format_detail::Spec spec;
      if (!format_detail::parse_spec(text + i + 1, spec)) {
        ++i;  // no conversion: stays in the literal text
        continue;
      }
      if (spec.width_from_argument || spec.precision_from_argument) {
        simple = false;
        count = sizeof...(Args);  // the arguments of "*" are not counted here
        break;
      }
      if (count >= sizeof...(Args)) throw "a conversion without an argument";
      const char kind = kinds[count];
      if (spec.conversion == 's'                                  ? kind != 's'
          : format_detail::is_integer_conversion(spec.conversion) ? kind != 'i'
                                                                  : kind != 'r') {
        throw "a conversion whose argument has another type";
      }
      if (spec.width > 255 || spec.precision > 127) simple = false;
      if (simple) {
        format_detail::CompactSpec& c = specs[count];
        c.literal_begin = static_cast<uint8_t>(literal);
        c.literal_size = static_cast<uint8_t>(i - literal);
        c.conversion = spec.conversion;
        c.flags =
            static_cast<uint8_t>((spec.left ? 1 : 0) | (spec.zero ? 2 : 0) | (spec.plus ? 4 : 0) |
                                 (spec.space ? 8 : 0) | (spec.alternate ? 16 : 0));
        c.width = static_cast<uint8_t>(spec.width);
        c.precision = static_cast<int8_t>(spec.precision);
        c.length = spec.length;
      }
      ++count;
      i = static_cast<size_t>(spec.end - text);
      literal = i;
    }
    if (count != sizeof...(Args)) throw "an argument without a conversion";
    while (text[i] != '\0') ++i;
    // A line end can come from the format's own text or from a text argument.
    for (size_t k = 0; k < i; ++k) may_end_line = may_end_line || text[k] == '\n';
    for (char kind : kinds) may_end_line = may_end_line || kind == 's';
    if (i > 255) simple = false;
    tail_begin = static_cast<uint8_t>(literal);
    tail_size = static_cast<uint8_t>(i - literal);
    parsed = simple;
  }

  const char* text;
  bool parsed = false;
  bool may_end_line = false;  // the piece can hold a "\n"
  uint8_t tail_begin = 0, tail_size = 0;
  format_detail::CompactSpec specs[sizeof...(Args) == 0 ? 1 : sizeof...(Args)]{};
};

// The same as format_to, from a format parsed when compiled.
size_t format_parsed_to(char* buffer, size_t room, const char* text,
                        const format_detail::CompactSpec* specs, size_t tail_begin,
                        size_t tail_size, std::span<const FormatArg> args);
template <typename... Args>
size_t format_parsed_to(char* buffer, size_t room, const FormatString<Args...>& format,
                        std::span<const FormatArg> args) {
  if (!format.parsed) return format_to(buffer, room, format.text, args);
  return format_parsed_to(buffer, room, format.text, format.specs, format.tail_begin,
                          format.tail_size, args);
}

// Seconds as "%0W.Pf" writes them (W the width, P the places, 0..9), but truncated to
// the places on the nanosecond count instead of rounded: 59.9999996 s reads 59.999.
struct SecondsText {
  char text[48];
  const char* c_str() const { return text; }
};
SecondsText truncated_seconds_text(double seconds, int width, int places);

template <typename... Args>
void append_formatted(std::string& out, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
  append_format(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace rx
