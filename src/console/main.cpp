/*
 * Brings the console up in stages: arguments, then the publishing, serving and NTRIP set-ups from
 * the environment, then the platform objects, and last the console that runs on them. A bad
 * argument or a set-up error ends the program with status 2 before the terminal object is made, so
 * the message goes to an ordinary stderr.
 */
#include "console/main.h"

#include <cstdio>

#include "console/console.h"
#include "console/usage.h"
#include "platform/signals.h"
#include "session/correction_forwarder.h"
#include "session/publisher.h"
#include "session/serving.h"

namespace rx {

int console_main(const Edition& edition, int argc, const char* const* argv) {
  const CommandLine command_line = read_command_line(edition, argc, argv, stdout, stderr);
  if (!command_line.run) return command_line.status;
  PublishSetup publishing = publisher_from_environment();
  if (!publishing.error.empty()) {
    // An error of another variable names that variable itself.
    const bool named = publishing.error.starts_with(kPublishVariable);
    std::fprintf(stderr, "%s: %s%s%s\n", edition.receiver.program_name,
                 named ? "" : kPublishVariable, named ? "" : ": ", publishing.error.c_str());
    return 2;
  }
  ServingSetup serving = serving_from_environment();
  if (!serving.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", edition.receiver.program_name, serving.error.c_str());
    return 2;
  }
  // The agent text is joined at compile time, so RX_VERSION has to be a string literal.
  NtripSetup ntrip = ntrip_from_environment("NTRIP rxconsole/" RX_VERSION);
  if (!ntrip.error.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", edition.receiver.program_name, kNtripVariable,
                 ntrip.error.c_str());
    return 2;
  }
  install_quit_signals();
  const bool available = serial_service_available();
  std::unique_ptr<SerialPort> port = make_serial_port();
  std::unique_ptr<Clock> clock = make_system_clock();
  std::unique_ptr<Shell> shell = make_system_shell();
  std::unique_ptr<Terminal> terminal = make_ncurses_terminal();
  // The console gets raw pointers to the publisher, server and forwarder, whose owners stay in
  // this function. Locals are destroyed in reverse order, so declaring the console last makes it
  // go before everything it uses.
  Console console(edition,
                  Platform{*port, *terminal, *clock, *shell, available, publishing.publisher.get(),
                           serving.serving.get(), ntrip.forwarder.get()},
                  ".", history_file_from_environment());
  int status = console.run();
  terminal->shutdown();
  return status;
}

}  // namespace rx
