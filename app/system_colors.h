// system_colors.h -- the colours of the window areas, their text, selections and inactive text

#ifndef PELLIXKIT_APP_SYSTEM_COLORS_H
#define PELLIXKIT_APP_SYSTEM_COLORS_H

#include <FL/Enumerations.H>

// The areas drawn in the window colour (the header bands, the welcome
// page's right pane, the driver page's status box, the help window's log)
// are FL_BACKGROUND2_COLOR; their text is this colour.
enum { WINDOW_TEXT_COLOR = FL_FREE_COLOR };

// Takes the system's colours: on Windows the window colour and its text
// (COLOR_WINDOW, COLOR_WINDOWTEXT), the highlight (COLOR_HIGHLIGHT, the
// selection colour, which the progress bar fills with) and the grey text
// of inactive controls (COLOR_GRAYTEXT), so a high-contrast colour set
// keeps every text distinct from its background; elsewhere the toolkit's
// own, white, black and its selection colour. Call it once the main window
// is shown (FLTK reads the system's other colours then).
void take_system_colors(void);

#endif
