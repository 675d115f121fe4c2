/*
 * Keeps the one note that the operator will see for a command line and puts it into words.
 * Handlers add notes in whatever order they convert arguments, and ArgumentNotes holds on to the
 * one for the lowest word. scaled_count_text supplies values in the operator's units, using
 * integer arithmetic alone so that no digit is lost.
 */
#include "commands/argument_notes.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace rx {

void ArgumentNotes::add(size_t word, ArgumentNote::Reason reason, std::string value_sent) {
  if (first_ && first_->word == word) {
    first_->value_sent = std::move(value_sent);
    return;
  }
  // Notes on words 3, 1 and 2, added in that order, leave the one on word 1.
  if (!first_ || word < first_->word) first_ = ArgumentNote{word, reason, std::move(value_sent)};
}

void ArgumentNotes::set_value_sent(size_t word, std::string value_sent) {
  if (first_ && first_->word == word) first_->value_sent = std::move(value_sent);
}

std::string argument_note_text(std::string_view keyword, std::string_view word,
                               const ArgumentNote& note) {
  // The cuts keep the longest text at 85 characters, within the buffer. The copies also supply the
  // terminator that %s needs and a string_view lacks.
  const std::string key(keyword.substr(0, 12));
  const std::string typed(word.substr(0, 20));
  const std::string sent(std::string_view(note.value_sent).substr(0, 20));
  char text[100];
  switch (note.reason) {
    case ArgumentNote::Reason::out_of_range:
      std::snprintf(text, sizeof text, "%s: %s is out of range, sent %s", key.c_str(),
                    typed.c_str(), sent.c_str());
      break;
    case ArgumentNote::Reason::not_a_whole_number:
      std::snprintf(text, sizeof text, "%s: '%s' is not a whole number, sent %s", key.c_str(),
                    typed.c_str(), sent.c_str());
      break;
    case ArgumentNote::Reason::not_a_number:
      std::snprintf(text, sizeof text, "%s: '%s' is not a number, sent %s", key.c_str(),
                    typed.c_str(), sent.c_str());
      break;
  }
  return text;
}

std::string scaled_count_text(int64_t count, int decimals) {
  // Up to 18 places the power of ten fits in 64 bits.
  decimals = std::clamp(decimals, 0, 18);
  const bool negative = count < 0;
  // The magnitude as unsigned, so that the most negative count has one too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The sign is written separately because a whole part of 0 would lose it: -5 with 1 decimal is
  // "-0.5".
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / scale);
  uint64_t fraction = magnitude % scale;
  if (fraction == 0) return text;
  std::string places(static_cast<size_t>(decimals), '0');
  // Filled from the right so that leading zeros survive: 1050 with 3 decimals leaves fraction 50,
  // places "050", and after trimming "1.05".
  for (size_t i = places.size(); i-- > 0; fraction /= 10) {
    places[i] = static_cast<char>('0' + fraction % 10);
  }
  places.erase(places.find_last_not_of('0') + 1);
  return text + "." + places;
}

}  // namespace rx
