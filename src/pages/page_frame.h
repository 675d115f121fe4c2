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
// True when this drawing of a left-pane page may be left out: a later drawing of the
// same page replaces it before the screen is shown (`drawn_over_later`), and the page is
// already the one in the pane, so that no clearing of the pane is left out with it. Only
// pages that write the same cells whatever the values call it.
bool left_page_drawn_over(const PageContext& context, int16_t page_index);
// The same for a right-pane page; when it is left out, the activity mark of title
// `title_index` still advances as the drawing would have advanced it.
bool right_page_drawn_over(PageContext& context, int16_t page_index, int title_index);
// Rewrites title `title_index` on the right pane's bottom border (advancing its
// activity mark) and shows the cursor again.
void end_right_page(PageContext& context, int title_index);

}  // namespace rx
