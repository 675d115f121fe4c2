// The terminal's keys into PC key codes: whatever the terminal sends (characters, key
// codes of its description, escape sequences cut short or unknown, pauses), what comes
// out is only PC codes (printable ASCII, Enter, Backspace, Tab, Ctrl-U, Esc, or 0 and a scan
// code of a function or cursor key), never a stray byte of a sequence.
//
// Input: bytes, each a character, except
//   0xF0..0xFF  the characters of a sequence of function_key_sequences() (chosen by the
//               next byte)
//   0xEF        an ncurses key code: KEY_MIN + the next byte
//   0xEE        the terminal pauses
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_map.h"

namespace {

bool is_scan_code(int scan) {
  if (scan >= rx::kScanF1 && scan < rx::kScanF1 + 10) return true;
  if (scan >= rx::kScanShiftF1 && scan < rx::kScanAltF1 + 10) return true;
  switch (scan) {
    case rx::kScanHome:
    case rx::kScanUp:
    case rx::kScanPageUp:
    case rx::kScanLeft:
    case rx::kScanRight:
    case rx::kScanEnd:
    case rx::kScanDown:
    case rx::kScanPageDown:
    case rx::kScanInsert:
    case rx::kScanDelete:
      return true;
    default:
      return false;
  }
}

// Takes every code the decoder has; a 0 must be followed by a scan code.
void take(rx::PcKeyDecoder& decoder) {
  for (int code = decoder.next(); code >= 0; code = decoder.next()) {
    if (code == 0) {
      if (!is_scan_code(decoder.next())) std::abort();
    } else if (!(code == 8 || code == rx::kKeyTab || code == 13 || code == rx::kKeyClearLine ||
                 code == rx::kKeyEscape || (code >= 32 && code <= 126))) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<rx::KeySequence> sequences = rx::function_key_sequences();
  rx::PcKeyDecoder decoder;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF0 && i + 1 < size) {
      const rx::KeySequence& sequence = sequences[data[++i] % sequences.size()];
      for (char c : sequence.sequence) {
        decoder.feed(static_cast<unsigned char>(c), false);
        take(decoder);
      }
      // The key code the sequence is defined for gives the scan code of its key.
      decoder.feed(sequence.key_code, true);
      if (decoder.next() != 0 ||
          decoder.next() != rx::scan_code_of_function_key(sequence.key_code - KEY_F0)) {
        std::abort();
      }
    } else if (b == 0xEF && i + 1 < size) {
      decoder.feed(KEY_MIN + data[++i], true);
    } else if (b == 0xEE) {
      decoder.input_paused();
    } else {
      decoder.feed(b, false);
    }
    take(decoder);
  }
  decoder.input_paused();
  take(decoder);
  return 0;
}
