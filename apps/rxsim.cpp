// The receiver simulator.
#include "sim/simulator_main.h"

int main(int argc, char** argv) {
  return rx::sim::simulator_main(argc, argv);
}
