// Main-thread window operations shared by the handle and the builder.
#pragma once

#include "shell/detail/app_core.hpp"

namespace tamvo::shell::detail {

// Sets the inner size in logical pixels; while the window is maximized or full screen the
// size is kept and applied again when it leaves that state.
void resize_window(WindowRecord& record, int width, int height);
// Places the window in the middle of its monitor's work area.
void center_window(WindowRecord& record);
// Connected to "window-state-event": tracks the state and applies a pending size.
gboolean on_window_state_event(GtkWidget* widget, GdkEventWindowState* event, gpointer record);

}  // namespace tamvo::shell::detail
