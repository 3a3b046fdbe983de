// removal_window.h -- the uninstaller's window: the question, the progress, the outcome
//
// One small window, with a page's keys (Tab round its buttons, Enter on
// the focused one, Alt and the underlined letter, Esc for Cancel or Close)
// and the system's colours, that answers screen readers as the wizard does
// (app/accessible.h). Its texts live in buffers of its own for as long as
// the window.

#ifndef PELLIXKIT_UNINSTALLER_REMOVAL_WINDOW_H
#define PELLIXKIT_UNINSTALLER_REMOVAL_WINDOW_H

// Shows the window asking whether to remove Pellixkit from `folder` (as
// shown) and waits for the answer; Cancel is the default button.
// @returns 1 for Remove, 0 for Cancel, Esc or the close box
int ask_to_remove(const char *folder);

// Shows the progress (the window made anew if not asked before):
// `done` of `total` changes, the last one on `current`, and lets the
// window redraw. The window cannot be closed while the removal runs.
void show_removal_progress(const char *folder, int done, int total, const char *current);

// Shows `text` as the outcome with a Close button (the default) and waits
// until it is pressed, Esc or the close box.
void show_removal_outcome(const char *text);

// Hides the window, when there is one.
void close_removal_window(void);

#endif
