/*
 * Holds the help text as tables and answers the command line from them. The same rows serve --help
 * and the accessors that hand them out as spans, so an edit to a table reaches both. The reader of
 * the arguments either lets the console run or prints something and gives back the status to end
 * with; it keeps no state.
 */
#include "console/usage.h"

#include <cstring>

namespace rx {

namespace {

// Kept in step with the project's version in CMakeLists.txt.
#ifndef RX_VERSION
#define RX_VERSION "unknown"
#endif

constexpr UsageRow kOptions[] = {
    {"-h, --help", "prints this text and ends"},
    {"--version", "prints the program's name and version and ends"},
};

// Neighbouring literals are joined into one description, so each broken line needs its own blank
// at the break. The variable names are plain text here, not taken from constants such as
// kPublishVariable, and a renamed variable has to be changed in this table as well.
constexpr UsageRow kEnvironment[] = {
    {"RXCONSOLE_COM1",
     "device of COM1 (default /dev/ttyS0), or a serial port on the network: "
     "tcp://HOST:PORT (raw), rfc2217://HOST:PORT (with line settings, e.g. "
     "ser2net)"},
    {"RXCONSOLE_COM2", "device of COM2 (default /dev/ttyS1), named as COM1"},
    {"COMSPEC, SHELL", "command processor of the dos command (default /bin/sh)"},
    {"RXCONSOLE_PUBLISH",
     "mqtt://HOST[:PORT]/PREFIX (or mqtts://): publish every decoded "
     "message as JSON on PREFIX/ID; pub shows how it goes"},
    {"RXCONSOLE_PUBLISH_USER, RXCONSOLE_PUBLISH_PASSWORD",
     "the broker's login; the password is never shown and is taken out of the environment"},
    {"RXCONSOLE_PUBLISH_CAFILE", "mqtts: authorities to trust (default the system's)"},
    {"RXCONSOLE_NMEA",
     "tcp://[ADDR]:PORT: NMEA sentences of every position for TCP clients "
     "(the loopback address unless ADDR is given); serve shows how it goes"},
    {"RXCONSOLE_NTP_SHM",
     "UNIT: time samples for chrony or ntpd in the NTP shared-memory "
     "reference clock of that unit"},
    {"RXCONSOLE_NTRIP",
     "ntrip://HOST[:PORT]/MOUNTPOINT (port 2101 by default): differential corrections "
     "from that NTRIP caster's stream into the receiver; ntrip shows how it goes"},
    {"RXCONSOLE_NTRIP_USER, RXCONSOLE_NTRIP_PASSWORD",
     "the caster's login; the password is never shown and is taken out of the environment"},
    {"XDG_STATE_HOME",
     "the command history is kept in XDG_STATE_HOME/rxconsole/history "
     "(default ~/.local/state/rxconsole/history)"},
};

// These rows only describe the keys; nothing here binds them, so a change in the key handling must
// be repeated by hand.
constexpr UsageRow kKeys[] = {
    {"F1", "visible satellites"},
    {"F2", "DOP table"},
    {"F3", "almanac status"},
    {"F4", "almanac data"},
    {"F5", "ephemeris"},
    {"F6", "ranges"},
    {"F7", "corrections"},
    {"F8", "self-test"},
    {"F9", "alert planning"},
    {"F10", "event mark"},
    {"Shift+F1", "extension data"},
    {"Ctrl+F1", "beacon status"},
    {"Ctrl+F2", "beacon directory"},
    {"Ctrl+F3", "navigation"},
    {"Ctrl+F4, Ctrl+F5", "channel control logic"},
    {"Ctrl+F6", "sky plot"},
    {"Ctrl+F7", "track of the last 500 fixes"},
    {"Esc then 1..9 or 0", "F1..F10, for terminals that keep those keys"},
    {"page WORD", "any of these keys by its word or name (help keys lists them), on any terminal"},
};

void print_usage(const Edition& edition, std::FILE* out) {
  // Editions with eight channels get the longer introduction, which adds the radio link unit and
  // the question for the channel count. The options, environment and key tables are printed alike
  // for both.
  const bool full = edition.eight_channel();
  // The introduction is passed as an argument for %s and is not part of the format, so a percent
  // sign in it would print as it stands.
  std::fprintf(
      out, "Usage: %s [--help] [--version]\n\n%s\nOptions:\n", edition.receiver.program_name,
      full ? "An operator's console for GPS receivers with 6 or 8 tracking channels and\n"
             "for the radio link unit on a serial port, in a terminal of at least 80 x 25\n"
             "characters. It asks for the port (Enter for COM1, 2 for COM2, q to quit)\n"
             "and the channel count (Enter for 6, 8), brings the receiver into its\n"
             "binary protocol at 9600 baud and shows its answers.\n"
           : "An operator's console for GPS receivers with 6 tracking channels on a\n"
             "serial port, in a terminal of at least 80 x 25 characters. It asks for\n"
             "the port (Enter for COM1, 2 for COM2, q to quit), brings the receiver\n"
             "into its binary protocol at 9600 baud and shows its answers.\n");
  print_usage_rows(out, kOptions, 19);
  std::fputs("\nEnvironment:\n", out);
  print_usage_rows(out, kEnvironment, 19);
  std::fputs("\nKeys:\n", out);
  print_usage_rows(out, kKeys, 0);
  // fputs takes no format, so this text needs no escaping of percent signs.
  std::fputs(
      "\n"
      "Commands are typed at \"Enter Command: \" and sent with Enter, for example\n"
      "mask 10, pos 1, record pos, run FILE; a line beginning with @@ is sent as\n"
      "a hexadecimal frame. help shows the keys and keywords in the right pane.\n"
      "Up and Down bring back earlier lines; Left, Right, Home, End, Delete,\n"
      "Backspace and Ctrl-U edit the line. quit ends the console and saves the\n"
      "reference point in GPS_DFLT.DTA.\n",
      out);
}

}  // namespace

// The tables have static storage, so the spans from this and the next two functions stay valid for
// the whole run and the caller frees nothing.
std::span<const UsageRow> console_option_rows() {
  return kOptions;
}
std::span<const UsageRow> console_environment_rows() {
  return kEnvironment;
}
std::span<const UsageRow> console_key_rows() {
  return kKeys;
}

// Decides on the first argument alone, since each branch of the loop returns: "--help --bogus"
// prints the help with status 0, while "--bogus --help" is refused with status 2. The comparison
// is exact, so "--HELP" or an empty argument is refused too.
CommandLine read_command_line(const Edition& edition, int argc, const char* const* argv,
                              std::FILE* out, std::FILE* err) {
  // Starts at 1 because argv[0] is the program's own name. Without further arguments the body is
  // not entered.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      print_usage(edition, out);
      // With run false the caller returns the status at once, before it looks at the environment.
      return {false, 0};
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::fprintf(out, "%s %s\n", edition.receiver.program_name, RX_VERSION);
      return {false, 0};
    }
    std::fprintf(err, "%s: unknown argument '%s'; see %s --help\n", edition.receiver.program_name,
                 arg, edition.receiver.program_name);
    // The same status that console_main returns for a set-up it cannot use, so a script sees one
    // value for both kinds of bad configuration.
    return {false, 2};
  }
  // The default member values apply here: run is true and status is 0.
  return {};
}

}  // namespace rx
