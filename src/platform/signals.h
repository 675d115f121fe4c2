#pragma once
// SIGINT, SIGTERM and SIGHUP end the console through its normal exit path.
#include <initializer_list>

namespace rx {

void install_quit_signals();
// A reader that goes away (SIGPIPE) and the file-size limit (SIGXFSZ) show as failed
// writes (EPIPE, EFBIG) instead of ending the program.
void ignore_write_signals();
// The signal number received, or 0.
int quit_signal_received();

// `signals` blocked and made readable on a descriptor (close-on-exec, with `flags` such
// as SFD_NONBLOCK besides), for a poll() loop that takes them in order; -1 on failure.
int signal_descriptor(std::initializer_list<int> signals, int flags = 0);

}  // namespace rx
