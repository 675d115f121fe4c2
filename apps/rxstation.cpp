// The receiver as an unattended service that consoles attach to.
#include "tools/rxstation.h"

int main(int argc, char** argv) {
  return rx::rxstation_main(argc, argv);
}
