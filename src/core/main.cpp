/*
 * Makes the platform objects, hands them to a Console and returns its exit status.
 */
#include "core/main.h"

#include "core/console.h"
#include "platform/signals.h"

namespace rx {

int console_main(const Edition& edition) {
  install_quit_signals();
  const bool available = serial_service_available();
  std::unique_ptr<SerialPort> port = make_termios_serial_port();
  std::unique_ptr<Clock> clock = make_system_clock();
  std::unique_ptr<Shell> shell = make_system_shell();
  std::unique_ptr<Terminal> terminal = make_ncurses_terminal();
  // Declared last, so the console is destroyed before the objects it was given.
  Console console(edition, Platform{*port, *terminal, *clock, *shell, available});
  int status = console.run();
  terminal->shutdown();
  return status;
}

}  // namespace rx
