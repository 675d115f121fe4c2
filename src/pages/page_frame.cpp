/*
 * Brackets each page's drawing: a begin call claims the pane and hides the cursor, the page writes
 * its text, and for the right pane the end call finishes it, while the two drawn-over checks let a
 * page return before any of this happens.
 */
#include "pages/page_frame.h"

#include "screen/regions.h"

namespace rx {

void begin_left_page(PageContext& context, int16_t page_index) {
  if (context.display.left_page != page_index) {
    context.display.left_page = page_index;
    draw_region(context.screen, ScreenRegion::left_pane);
  }
  select_region(context.screen, ScreenRegion::left_pane);
  context.screen.hide_cursor();
}

void begin_right_page(PageContext& context, int16_t page_index) {
  if (context.display.right_page != page_index) {
    context.display.right_page = page_index;
    draw_region(context.screen, ScreenRegion::right_pane);
  }
  select_region(context.screen, ScreenRegion::right_pane);
  context.screen.hide_cursor();
}

bool left_page_drawn_over(const PageContext& context, int16_t page_index) {
  return context.drawn_over_later && context.display.left_page == page_index;
}

bool right_page_drawn_over(PageContext& context, int16_t page_index, int title_index) {
  if (!context.drawn_over_later || context.display.right_page != page_index) return false;
  advance_page_title(context.titles, title_index);
  return true;
}

// A left-pane page has no counterpart to this call and must show the cursor itself, as
// show_position_page does.
void end_right_page(PageContext& context, int title_index) {
  show_page_title(context.screen, context.titles, title_index, false);
  context.screen.show_cursor();
}

}  // namespace rx
