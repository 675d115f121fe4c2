#pragma once
// Text inside the XML documents the exports write (GPX, SVG).
#include <string>
#include <string_view>

namespace rx {

// The text with &, <, >, " and ' replaced by their XML entities, and the control
// characters that XML 1.0 does not allow as "?".
std::string xml_escaped(std::string_view text);

}  // namespace rx
