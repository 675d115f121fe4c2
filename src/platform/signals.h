#pragma once
// SIGINT, SIGTERM and SIGHUP end the console through its normal exit path.

namespace rx {

void install_quit_signals();
// The signal number received, or 0.
int quit_signal_received();

}  // namespace rx
