#pragma once
// printf-style formatting for pages and logs, byte for byte what vsnprintf gives, without
// the C library's slow path: integers and fixed-point numbers are converted with
// std::to_chars (which rounds as printf does), and only the conversions the console
// uses are handled here; any other directive is handed to vsnprintf whole.
#include <cstdarg>
#include <cstddef>

namespace rx {

// As vsnprintf: writes at most `size` bytes including the terminating NUL and returns
// the length the whole text has (which may be more than was written).
int format_text(char* out, size_t size, const char* format, va_list args);
int format_text(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace rx
