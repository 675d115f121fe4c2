#pragma once

namespace rx::sim {

// Parses the command line and runs the simulator until it is stopped.
int simulator_main(int argc, char** argv);

}  // namespace rx::sim
