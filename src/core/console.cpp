/*
 * Builds the console around its platform and runs its loop: start decides whether the loop is
 * entered, and iterate repeats until finished_ is set.
 */
#include "core/console.h"

namespace rx {

Console::Console(const Edition& edition, Platform platform, std::filesystem::path directory)
    : edition_(edition),
      platform_(platform),
      directory_(std::move(directory)),
      recorder_(edition.record_words, edition.logs, directory_) {}

Console::~Console() {
  // The command file may still be open here, and fclose must not get a null pointer.
  if (input_.run_file) std::fclose(input_.run_file);
}

int Console::run() {
  if (start()) {
    while (!finished_) iterate();
  }
  return exit_status_;
}

bool Console::start() { return false; }
void Console::iterate() { finished_ = true; }
bool Console::read_command_input() { return false; }
uint16_t Console::dispatch_command() { return 0; }
void Console::remember_request_rate() {}
void Console::render() {}

}  // namespace rx
