#pragma once
// What the operator is told about an argument that did not go out as typed: a word that
// was not wholly a number, or a value that its field could not hold, held at the field's
// limit or cut to its low bits. Each note names the value that went out, in the units
// the operator types.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rx {

struct ArgumentNote {
  enum class Reason : uint8_t {
    not_a_number,        // "12x": the number in front of the rest was taken
    not_a_whole_number,  // "1.5" where a whole number is read
    out_of_range,        // the field held it at its limit, or kept its low bits
  };
  size_t word = 0;
  Reason reason = Reason::not_a_number;
  std::string value_sent;
};

// The notes of one command line, of which the operator is told the one on the first
// word: a handler adds them as it reads and converts its arguments.
class ArgumentNotes {
 public:
  // A note on word i. A second note on the same word (a word that was no number and
  // whose value the field then held at its limit) keeps the first reason and names
  // what was finally sent.
  void add(size_t word, ArgumentNote::Reason reason, std::string value_sent);
  // The value that went out for word i once its field has taken it, for a note that is
  // already on that word; nothing otherwise.
  void set_value_sent(size_t word, std::string value_sent);
  const std::optional<ArgumentNote>& first() const { return first_; }

 private:
  std::optional<ArgumentNote> first_;
};

// "mask: 'abc' is not a number, sent 0", "ppsoff: 5 is out of range, sent 4.294967295".
std::string argument_note_text(std::string_view keyword, std::string_view word,
                               const ArgumentNote& note);

// A count of a field in the operator's units: the count divided by 10^decimals, exactly,
// without trailing zeros (4294967295 with 9 decimals is "4.294967295", 65527 with 1 is
// "6552.7", 250 with 3 is "0.25").
std::string scaled_count_text(int64_t count, int decimals);

}  // namespace rx
