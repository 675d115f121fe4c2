#include "export/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

// The library's own double formatting (Grisu2, printed as its dump() prints numbers):
// the objects stay byte for byte what a tree of that library gives.
#include <nlohmann/json.hpp>

namespace rx {

void JsonWriter::value(double v) {
  separate();
  first_ = false;
  if (!std::isfinite(v)) {
    text_.append("null", 4);
    return;
  }
  std::array<char, 64> digits;
  char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), v);
  text_.append(digits.data(), static_cast<size_t>(end - digits.data()));
}

void JsonWriter::signed_value(int64_t v) {
  separate();
  first_ = false;
  std::array<char, 24> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), v);
  text_.append(digits.data(), static_cast<size_t>(result.ptr - digits.data()));
}

void JsonWriter::unsigned_value(uint64_t v) {
  separate();
  first_ = false;
  std::array<char, 24> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), v);
  text_.append(digits.data(), static_cast<size_t>(result.ptr - digits.data()));
}

void JsonWriter::value(std::string_view text) {
  separate();
  first_ = false;
  constexpr char kHex[] = "0123456789abcdef";
  text_.push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        text_.append("\\\"", 2);
        break;
      case '\\':
        text_.append("\\\\", 2);
        break;
      case '\b':
        text_.append("\\b", 2);
        break;
      case '\f':
        text_.append("\\f", 2);
        break;
      case '\n':
        text_.append("\\n", 2);
        break;
      case '\r':
        text_.append("\\r", 2);
        break;
      case '\t':
        text_.append("\\t", 2);
        break;
      default:
        if (c < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
          text_.append(escape, sizeof escape);
        } else if (c >= 0x80) {
          // U+0080..U+00FF in UTF-8.
          text_.push_back(static_cast<char>(0xC0 | (c >> 6)));
          text_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
          text_.push_back(ch);
        }
    }
  }
  text_.push_back('"');
}

}  // namespace rx
