#include "sim/simulator_main.h"

namespace rx::sim {

int simulator_main(int, char**) { return 0; }

}  // namespace rx::sim
