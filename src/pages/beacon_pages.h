#pragma once
// The differential beacon receiver: its status page (right pane, display mode 10), its
// station directory (right pane, drawn by the directory function key) and the answer to
// a beacon command (response line).
#include "pages/display.h"

namespace rx {

// Db: search mode, frequency, bit rate, lock, signal and the last RTCM type. Clears the
// right pane unless it already shows this page (59).
void show_beacon_status_page(PageContext& context);
// The stations gathered from the directory answers, three to a line, at most 45 of
// them under a heading with the full count. Clears the right pane every time and
// leaves right_page as the function key set it.
void show_beacon_directory_page(PageContext& context);
// Dd: the command letter and its two parameters, in the units of that command.
void show_beacon_command_response(PageContext& context);

}  // namespace rx
