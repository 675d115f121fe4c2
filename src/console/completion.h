#pragma once
// Help with what is being typed. Tab on the command line: the word before the cursor completed as
// far as it is unambiguous. The first word is a keyword of the program; after `run` a file name
// (relative to the console's directory, or absolute); after `help` a keyword or a help
// group; after `page` a function key's word.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/keyword_table.h"

namespace rx {

struct Completion {
  size_t word_start = 0;  // where the word being completed begins in the line
  std::string word;       // what replaces it: the word as far as it is unambiguous
  // Every word that it could still become, when that is more than one (shown to the
  // operator); empty when it became one or none fits.
  std::vector<std::string> candidates;
};

// What Tab does to `typed` with the cursor at `cursor`: nothing (the word stays as it
// is, no candidates) when the cursor is not at the end of a word that can be completed.
// A keyword or word completed in full is followed by a blank, a directory by "/".
Completion complete_word(std::string_view typed, size_t cursor, const KeywordTable& keywords,
                         const std::filesystem::path& directory);

// What follows "Illegal command or command format!" for a word that is no keyword: the
// nearest keywords and the help of the first ("  did you mean mask?  help mask"), fitted
// to the response line, or "" when none is near.
std::string nearest_keywords_hint(const KeywordTable& keywords, std::string_view word);

}  // namespace rx
