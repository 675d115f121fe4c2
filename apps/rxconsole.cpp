// The operator's console for 6- and 8-channel receivers and the link unit.
#include "core/main.h"

int main() { return rx::console_main(rx::full_edition()); }
