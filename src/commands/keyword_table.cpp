/*
 * Builds the full keyword table from the row macro and answers questions about it for one program.
 * Each search walks the whole table in order and skips rows whose present_ flag is off, so one set
 * of rows serves both programs. nearest ranks the known words by edit_distance and is meant for a
 * word that lookup did not find.
 */
#include "commands/keyword_table.h"

#include <algorithm>

namespace rx {

const std::array<KeywordRow, kKeywordCount> kFullKeywordTable = {{
#define RX_KEYWORD_ENTRY(constant, word, handler, family, editions, arguments, help, details) \
  {kw::constant, word, KeywordFamily::family, KeywordEditions::editions, arguments, help, details},
    RX_KEYWORD_ROWS(RX_KEYWORD_ENTRY)
#undef RX_KEYWORD_ENTRY
}};

KeywordTable::KeywordTable() {
  present_.fill(true);
}

KeywordTable KeywordTable::six_channel() {
  KeywordTable table;
  for (const KeywordRow& row : kFullKeywordTable) {
    if (row.editions == KeywordEditions::full_only) table.present_[row.code] = false;
  }
  return table;
}

int16_t KeywordTable::lookup(std::string_view word) const {
  for (const KeywordRow& row : kFullKeywordTable) {
    if (present_[row.code] && word == row.keyword) return row.code;
  }
  return kNoKeyword;
}

namespace {

// Edits from one word to another: letters replaced, inserted, deleted, or two
// neighbours swapped (the optimal string alignment distance).
size_t edit_distance(std::string_view a, std::string_view b) {
  constexpr size_t kLongest = 40;  // longer words are no keyword's neighbours
  // Keeps the indexes inside d; the 40 returned is far above the largest reach of 2, so such a
  // word matches nothing.
  if (a.size() > kLongest || b.size() > kLongest) return kLongest;
  std::array<std::array<size_t, kLongest + 1>, kLongest + 1> d{};
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Counts two swapped neighbours as one edit: "tmie" is 1 from "time", where replacing both
      // letters would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::vector<int16_t> KeywordTable::nearest(std::string_view word, size_t most) const {
  const size_t reach = word.size() <= 3 ? 1 : 2;
  std::vector<int16_t> found;
  // Distance 2 is tried only when distance 1 found nothing, so closer words are never mixed with
  // farther ones.
  for (size_t distance = 1; distance <= reach && found.empty(); ++distance) {
    for (const KeywordRow& row : kFullKeywordTable) {
      if (present_[row.code] && found.size() < most &&
          edit_distance(word, row.keyword) == distance) {
        found.push_back(row.code);
      }
    }
  }
  return found;
}

int KeywordTable::size() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

}  // namespace rx
