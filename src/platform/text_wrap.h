#pragma once
// Text broken into lines at blanks, for the terminal's notices, the help pages and the
// response lines.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

// Lines of at most `width` characters, broken at the last blank that fits (a word longer
// than a line is cut); the blanks at a break are dropped, and the lines after the first
// begin with `indent` blanks.
std::vector<std::string> wrap_words(std::string_view text, size_t width, size_t indent = 0);

}  // namespace rx
