#pragma once
// A program run as a child of the benchmark and waited for: its wall time, its CPU in
// user space and in the kernel, its peak memory and its exit status, from wait4.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace rx::bench {

struct ChildRun {
  int status = -1;  // the exit status; -1 when it could not run or was killed
  double seconds = 0;
  double user_seconds = 0;
  double system_seconds = 0;
  // The child's largest resident set. It also counts the pages of this program it shared
  // until its exec: the benchmark stays small for that.
  long peak_kb = 0;
};

// `arguments` (the program first), with descriptor `fd` opened on `path` for writing
// when `path` is not empty.
inline ChildRun run_child(const std::vector<std::string>& arguments, int fd = -1,
                          const std::string& path = {}) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!path.empty()) {
    posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  run.user_seconds = seconds(usage.ru_utime);
  run.system_seconds = seconds(usage.ru_stime);
  run.peak_kb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace rx::bench
