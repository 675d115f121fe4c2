#include "pages/display.h"

namespace rx {

void show_message(int16_t, PageContext&) {}
void show_banner(PageContext&) {}
void show_reference_point_line(const ReferencePoint&, Screen&) {}

}  // namespace rx
