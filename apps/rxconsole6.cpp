// The operator's console for 6-channel receivers.
#include "console/main.h"

int main(int argc, char** argv) {
  return rx::console_main(rx::six_channel_edition(), argc, argv);
}
