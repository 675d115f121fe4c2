// The operator's console for 6-channel receivers.
#include "core/main.h"

int main(int argc, char** argv) {
  return rx::console_main(rx::six_channel_edition(), argc, argv);
}
