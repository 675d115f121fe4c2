/*
 * Turns a keyword code into its handler through an array expanded from the same rows that number
 * the codes, so index and code agree.
 */
#include <array>

#include "commands/command_context.h"
#include "commands/diagnostic_handlers.h"
#include "commands/handlers.h"
#include "commands/keyword_table.h"
#include "commands/link_unit_handlers.h"
#include "commands/navigation_handlers.h"

namespace rx {

namespace {

// The handler column of the keyword rows, by code.
constexpr std::array<CommandHandler, kKeywordCount> kHandlers = {
#define RX_KEYWORD_HANDLER(constant, word, handler, ...) handler,
    RX_KEYWORD_ROWS(RX_KEYWORD_HANDLER)
#undef RX_KEYWORD_HANDLER
};

}  // namespace

CommandHandler keyword_handler(int16_t code) {
  // kNoKeyword equals kKeywordCount, so a failed lookup also yields nullptr.
  return code >= 0 && code < kKeywordCount ? kHandlers[code] : nullptr;
}

}  // namespace rx
