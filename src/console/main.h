#pragma once
#include "console/edition.h"

namespace rx {

// Runs one program with the real platform (termios port, ncurses terminal, system clock);
// --help and --version are answered without touching the terminal or a port.
int console_main(const Edition& edition, int argc, const char* const* argv);

}  // namespace rx
