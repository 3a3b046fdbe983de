// pages.h -- the six wizard pages

#ifndef PELLIXKIT_APP_PAGES_H
#define PELLIXKIT_APP_PAGES_H

// Text alignment of the multi-line boxes: top left, inside, wrapped.
#define MULTILINE_ALIGN (FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP)

// Builds the six pages, in navigation order, inside the current group
// (the wizard), storing the widgets that later code changes in `state`.
// Proposes the Arduino folder and tests it while building the folder page.
void build_pages(void);

// Each builds one page as build_pages does, inside the current group, with
// its geometry from layout.h; the page tests build theirs with these. The
// pages after the welcome page show state.header_icon (null: none).
void build_welcome_page(void);
void build_driver_page(void);
// Also proposes the Arduino folder and tests it (state.detection_log made).
void build_folder_page(void);
// Lists the payload's optional libraries and shows the first.
void build_libraries_page(void);
// Its progress counts payload.count entries.
void build_copy_page(void);
void build_finished_page(void);

#endif
