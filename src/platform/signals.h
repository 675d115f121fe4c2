#pragma once
// SIGINT, SIGTERM and SIGHUP end the console through its normal exit path.

namespace rx {

void install_quit_signals();
// A reader that goes away (SIGPIPE) and the file-size limit (SIGXFSZ) show as failed
// writes (EPIPE, EFBIG) instead of ending the program.
void ignore_write_signals();
// The signal number received, or 0.
int quit_signal_received();

}  // namespace rx
