#pragma once
// The reference station as a program: its stream once a second on standard output, or
// to every client of a TCP port on the loopback address. What clients send (a caster
// relays its users' position sentences) is listed on standard error.
#include <cstdint>

#include "sim/reference_station.h"

namespace rx::sim {

// Runs until stop_fd becomes readable; `port` 0 writes to standard output.
int run_station(StationFormat format, uint16_t port, int stop_fd);

}  // namespace rx::sim
