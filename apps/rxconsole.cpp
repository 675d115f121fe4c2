// The operator's console for 6- and 8-channel receivers and the link unit.
#include "console/main.h"

int main(int argc, char** argv) {
  return rx::console_main(rx::full_edition(), argc, argv);
}
