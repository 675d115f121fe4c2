/*
 * Keeps one accepted flag per row of the shared message table, so a program's edition is a mask
 * and not a shorter table. Constructors and filters set flags in a copy; lookup then finds a row
 * through letter runs computed at compile time and returns its full-table index.
 */
#include "link/message_table.h"

#include <initializer_list>

namespace rx {

// The indices are shared by every program, the simulator and recorded files.
static_assert(kMessageCount == 126);
static_assert(msg::Aa == 0 && msg::AA == 26 && msg::Ba == 36 && msg::Pa == 67 && msg::RA == 98 &&
              msg::RI == 106 && msg::Wz == 125);

MessageTable::MessageTable() {
  accepted_.fill(true);
}

MessageTable MessageTable::six_channel() {
  MessageTable result;
  for (int i = 0; i < kMessageCount; ++i) {
    result.accepted_[i] = kFullMessageTable[i].editions == MessageEditions::both;
  }
  return result;
}

// Only the first two characters of each id are compared, with case; an id that matches no row
// changes nothing.
MessageTable MessageTable::without(std::initializer_list<const char*> ids) const {
  MessageTable result = *this;
  for (const char* id : ids) {
    for (int i = 0; i < kMessageCount; ++i) {
      if (kFullMessageTable[i].id[0] == id[0] && kFullMessageTable[i].id[1] == id[1]) {
        result.accepted_[i] = false;
      }
    }
  }
  return result;
}

namespace {

// The rows of each first identifier letter, which the table keeps together: a lookup
// compares the second letter within that run only.
struct LetterRun {
  int16_t begin = 0;
  int16_t end = 0;
};

constexpr std::array<LetterRun, 256> first_letter_runs() {
  std::array<LetterRun, 256> runs{};
  // Walking backwards, the first row met for a letter is its last, so it fixes end, and begin then
  // falls to the lowest row: rows 10 to 12 give end 13, begin 10. Zero can mark an unset end
  // because i + 1 is at least 1.
  for (int i = kMessageCount - 1; i >= 0; --i) {
    LetterRun& run = runs[static_cast<uint8_t>(kFullMessageTable[i].id[0])];
    if (run.end == 0) run.end = static_cast<int16_t>(i + 1);
    run.begin = static_cast<int16_t>(i);
  }
  return runs;
}

constexpr std::array<LetterRun, 256> kFirstLetterRuns = first_letter_runs();

constexpr bool runs_are_whole() {
  for (int i = 0; i < kMessageCount; ++i) {
    const LetterRun& run = kFirstLetterRuns[static_cast<uint8_t>(kFullMessageTable[i].id[0])];
    if (i < run.begin || i >= run.end) return false;
    // Rows ordered A, B, A would give A the run 0 to 3 with a B inside, which fails here.
    for (int j = run.begin; j < run.end; ++j) {
      if (kFullMessageTable[j].id[0] != kFullMessageTable[i].id[0]) return false;
    }
  }
  return true;
}
static_assert(runs_are_whole(), "messages.def keeps the rows of one first letter together");

}  // namespace

// A letter with no rows has the empty run 0 to 0, so the loop is skipped. A row that is not
// accepted gives kNoMessage, just like an unknown identifier.
int16_t MessageTable::lookup(uint8_t first, uint8_t second) const {
  const LetterRun& run = kFirstLetterRuns[first];
  for (int16_t i = run.begin; i < run.end; ++i) {
    if (accepted_[i] && static_cast<uint8_t>(kFullMessageTable[i].id[1]) == second) return i;
  }
  return kNoMessage;
}

int16_t MessageTable::total_length(int16_t index) {
  return index >= 0 && index < kMessageCount ? kFullMessageTable[index].total_length : 0;
}

int MessageTable::size() const {
  int n = 0;
  for (bool a : accepted_) n += a ? 1 : 0;
  return n;
}

}  // namespace rx
