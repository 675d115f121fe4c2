/*
 * Escapes text for XML in one pass, byte by byte, so an entity already in the input has its &
 * escaped again.
 */
#include "export/xml_text.h"

namespace rx {

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          out += '?';
        } else {
          // Bytes from 0x80 up arrive here unchanged, keeping UTF-8 sequences whole.
          out += c;
        }
    }
  }
  return out;
}

}  // namespace rx
