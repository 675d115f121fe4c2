#pragma once
// What the console's fuzz targets share: a whole console on the test doubles of the
// platform, started and linked up, working in a scratch directory of the process that
// is emptied after every input. Header-only; a fuzz target is one input at a time, one
// thread.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/edition.h"
#include "fuzz/scratch_directory.h"
#include "support/fakes.h"

namespace rx::fuzz {

// The three consoles a receiver can meet: the full program with a 6- or 8-channel
// receiver, and the six-channel program. Chosen by the low bits of a selector byte.
struct EditionChoice {
  const Edition* edition;
  bool eight_channels;
};

inline EditionChoice choose_edition(uint8_t selector) {
  switch (selector % 3) {
    case 0:
      return {&full_edition(), true};
    case 1:
      return {&full_edition(), false};
    default:
      return {&six_channel_edition(), false};
  }
}

// A console past its start-up prompts, with the link up (one mask-angle frame taken).
struct Rig {
  explicit Rig(EditionChoice choice)
      : console(*choice.edition, Platform{port, terminal, clock, shell, true},
                ScratchDirectory::get().path()) {
    if (choice.edition->channel_prompt()) {
      terminal.type(choice.eight_channels ? "\r8\r" : "\r6\r");
    } else {
      terminal.type("\r");
    }
    started = console.start();
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    if (started) console.iterate();
    port.sent.clear();
  }
  ~Rig() { ScratchDirectory::get().empty(); }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Runs the loop until keys, received bytes and the command file are all used up, the
  // program ends, or `limit` iterations have passed (a command file may pause or run
  // itself for ever).
  void run(int limit) {
    for (int i = 0;
         i < limit && !console.finished() &&
         (!terminal.keys.empty() || !port.incoming.empty() || console.state().command_file_active);
         ++i) {
      console.iterate();
    }
  }
  void line(std::string_view text, int limit = 1000) {
    terminal.type(std::string(text) + "\r");
    run(limit);
  }

  rx::testing::ScriptedSerialPort port;
  rx::testing::FakeTerminal terminal;
  rx::testing::FakeClock clock;
  rx::testing::FakeShell shell;
  Console console;
  bool started = false;
};

}  // namespace rx::fuzz
