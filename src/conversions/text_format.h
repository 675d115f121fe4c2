#pragma once
// printf-style formatting that appends to a string, for the logs' one formatted write
// per column. The text is exactly what snprintf writes in the C locale for the same
// format and values. The arguments arrive typed (as the C library's variadic call would
// promote them), so no va_list is built per piece; the common conversions (d i u x X f
// c s with the flags "-" and "0", a width, a precision and the length modifiers hh h l
// ll z) are formatted here, any other goes to snprintf on its own.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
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

template <typename... Args>
void append_formatted(std::string& out, const char* format, const Args&... args) {
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
  append_format(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace rx
