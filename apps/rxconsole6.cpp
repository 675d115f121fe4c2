// The operator's console for 6-channel receivers.
#include "core/main.h"

int main() { return rx::console_main(rx::six_channel_edition()); }
