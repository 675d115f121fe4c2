// The command processor of the keyword `dos`: the operator's shell, run in the
// console's terminal until the operator leaves it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/shell.h"

namespace rx {

namespace {

std::string error_text(int error) {
  char buffer[128];
  return strerror_r(error, buffer, sizeof buffer);
}

std::string command_processor() {
  for (const char* variable : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

void write_all(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// In the child: the signal settings of an ordinary program, then the command processor.
// An exec failure travels back as its errno through the close-on-exec pipe.
[[noreturn]] void exec_command_processor(const std::string& program, int report_fd) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP}) {
    sigaction(signal, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execvp(argv[0], argv);
  const int error = errno;
  write_all(report_fd, &error, sizeof error);
  _exit(127);
}

class SystemShell final : public Shell {
 public:
  std::string run_command_processor() override {
    constexpr char kClearScreen[] = "\033[H\033[2J";
    std::fflush(stdout);
    write_all(STDOUT_FILENO, kClearScreen, sizeof kClearScreen - 1);

    const std::string program = command_processor();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return error_text(errno);

    // While the operator works in the shell, Ctrl-C and Ctrl-\ are the shell's.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction saved_int {};
    struct sigaction saved_quit {};
    sigaction(SIGINT, &ignore, &saved_int);
    sigaction(SIGQUIT, &ignore, &saved_quit);

    const pid_t child = fork();
    if (child == 0) exec_command_processor(program, report[1]);
    const int fork_error = errno;
    ::close(report[1]);

    std::string result;
    if (child < 0) {
      result = error_text(fork_error);
    } else {
      int exec_error = 0;
      ssize_t n = 0;
      do {
        n = ::read(report[0], &exec_error, sizeof exec_error);
      } while (n < 0 && errno == EINTR);
      if (n == static_cast<ssize_t>(sizeof exec_error)) result = error_text(exec_error);
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    ::close(report[0]);
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
    return result;
  }
};

}  // namespace

std::unique_ptr<Shell> make_system_shell() {
  return std::make_unique<SystemShell>();
}

}  // namespace rx
