#pragma once
// Page bookkeeping shared by every page: a page clears its region only when it
// replaces another page there, draws with the cursor hidden, and a right-pane page
// rewrites its mode title after each drawing.
#include <cstdint>

#include "pages/display.h"

namespace rx {

// Redraws the left pane when `page_index` is not the page now shown there, records it,
// then selects the pane and hides the cursor.
void begin_left_page(PageContext& context, int16_t page_index);
// The same for the right pane and `right_page`.
void begin_right_page(PageContext& context, int16_t page_index);
// Rewrites title `title_index` on the right pane's bottom border (advancing its
// activity mark) and shows the cursor again.
void end_right_page(PageContext& context, int title_index);

}  // namespace rx
