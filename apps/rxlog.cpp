// Captures (.bin) and all-frames logs (.all) into data logs, GPX and JSON Lines.
#include "tools/rxlog.h"

int main(int argc, char** argv) {
  return rx::rxlog_main(argc, argv);
}
