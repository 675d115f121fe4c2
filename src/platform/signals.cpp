// Quit signals: the handler only notes the signal; the main loop ends the console
// through its normal exit path (record files closed, terminal restored).
#include "platform/signals.h"

#include <signal.h>
#include <sys/signalfd.h>

#include <csignal>
#include <initializer_list>

namespace rx {

namespace {

// The one piece of state a signal handler can reach.
volatile std::sig_atomic_t received_quit_signal = 0;

extern "C" void note_quit_signal(int signal) {
  received_quit_signal = signal;
}

}  // namespace

void install_quit_signals() {
  struct sigaction action {};
  action.sa_handler = note_quit_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll() returns EINTR, so the loop sees the request at once.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A receiver that hangs up, and a record file that reaches the file-size limit
  // (ulimit -f), show as write errors.
  ignore_write_signals();
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int quit_signal_received() {
  return received_quit_signal;
}

int signal_descriptor(std::initializer_list<int> signals, int flags) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
  return signalfd(-1, &set, SFD_CLOEXEC | flags);
}

}  // namespace rx
