// pages.h -- the six wizard pages

#ifndef PELLIXKIT_APP_PAGES_H
#define PELLIXKIT_APP_PAGES_H

// Text alignment of the multi-line boxes: top left, inside, wrapped.
#define MULTILINE_ALIGN (FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP)

// Builds the six pages, in navigation order, inside the current group
// (the wizard), storing the widgets that later code changes in `state`.
// Proposes the Arduino folder and tests it while building the folder page.
void build_pages(void);

#endif
