#include "commands/keyword_table.h"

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

int KeywordTable::size() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

}  // namespace rx
