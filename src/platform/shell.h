#pragma once
// The operating system's command processor.
#include <memory>
#include <string>

namespace rx {

class Shell {
 public:
  virtual ~Shell() = default;
  // Clears the terminal and runs the command processor ($COMSPEC, else $SHELL, else
  // /bin/sh) until the operator leaves it. Returns an empty string when it ran, or
  // the system's description of why it could not be started.
  virtual std::string run_command_processor() = 0;
};

std::unique_ptr<Shell> make_system_shell();

}  // namespace rx
