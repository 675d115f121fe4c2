#pragma once
// rxstation's configuration: the RXCONSOLE_* and RXSTATION_* variables, set by systemd
// from an environment file (EnvironmentFile=) or read from one given on the command line,
// and the check of such a file line by line.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/usage_rows.h"

namespace rx {

// The station's own variables.
inline constexpr const char* kStationComVariable = "RXSTATION_COM";
inline constexpr const char* kStationShareVariable = "RXSTATION_SHARE";
inline constexpr const char* kStationStartVariable = "RXSTATION_START";
inline constexpr const char* kStationDirectoryVariable = "RXSTATION_DIR";
inline constexpr const char* kStationChannelsVariable = "RXSTATION_CHANNELS";

struct StationConfig {
  int com = 0;                            // 0: COM1 (RXCONSOLE_COM1), 1: COM2
  std::string share;                      // tcp://[ADDR]:PORT; empty: not shared
  std::string start_file;                 // command lines run once the receiver is up; empty: none
  std::filesystem::path directory = ".";  // where the record files go
  int channels = 6;                       // 6 or 8, as the console's channel prompt is answered
};

// One variable of an environment file.
struct EnvironmentLine {
  int line = 0;
  std::string name;
  std::string value;
};

// Reads an environment file as systemd does: NAME=VALUE lines, blank lines and lines
// beginning with # or ; skipped, a value in single or double quotes taken without them.
// Lines that are none of these go to `faults` as "LINE: what is wrong".
std::vector<EnvironmentLine> read_environment_file(const std::filesystem::path& path,
                                                   std::vector<std::string>& faults);

// The configuration from the environment; false with the faults (each naming the variable)
// when a value is unusable.
bool station_config_from_environment(StationConfig& config, std::vector<std::string>& faults);

// `rxstation --check FILE`: every line of the file checked (unknown variables, values
// that do not parse, a start file or directory that cannot be used). Writes one line per
// fault, "FILE:LINE: ...", and returns the number of faults.
int check_station_file(const std::filesystem::path& path, std::FILE* out);

// The rows of --help and of the man page.
std::span<const UsageRow> station_option_rows();
std::span<const UsageRow> station_environment_rows();

}  // namespace rx
