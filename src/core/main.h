#pragma once
#include "core/edition.h"

namespace rx {

// Runs one program with the real platform (termios port, ncurses terminal, system clock).
int console_main(const Edition& edition);

}  // namespace rx
