#pragma once
// printf-style formatting that appends to a string, for the logs' one formatted write
// per column. The output is exactly that of vsnprintf in the C locale; the common
// conversions (d i u x X f c s with flags "-" and "0", a width, a precision and the
// length modifiers hh h l ll z) are formatted here without the C library's stream
// machinery, anything else goes to vsnprintf.
#include <cstdarg>
#include <string>

namespace rx {

// Appends the formatted text to `out`; nothing is allocated once `out` has room.
void append_format(std::string& out, const char* format, va_list args);
void append_formatted(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace rx
