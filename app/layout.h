// layout.h -- the wizard's geometry: where each widget of the pages stands, in FLTK units
//
// The one place the window's, pages' and buttons' rectangles are written:
// the pages (app/pages.cc), the uninstaller's window (uninstaller/removal_window.cc), the libraries
// page's details (libraries/library_page.cc), the help window (app/help_window.cc) and the tests
// read them from here, the GUI scripts (tests/scripts/installer_gui.sh) by reading the lines of the
// form
//   constexpr LayoutRect NAME = {X, Y, W, H};
// so each stays on one line. A label's place has no size: the label is
// measured for its text (make_label.h), centred on X where the page says so.

#ifndef PELLIXKIT_APP_LAYOUT_H
#define PELLIXKIT_APP_LAYOUT_H

struct LayoutRect {
  int x; // left edge, from the window's
  int y; // top edge, from the window's
  int w; // width, 0 for a label's place
  int h; // height, 0 for a label's place
};

// The four numbers of a rectangle, for a widget's constructor.
#define LAYOUT_XYWH(rect) (rect).x, (rect).y, (rect).w, (rect).h

// The window, and each page within it.
constexpr LayoutRect WINDOW_RECT = {0, 0, 500, 360};

// The header of pages 2 to 6, and the rule above the buttons.
constexpr LayoutRect HEADER_BACKGROUND = {0, 0, 400, 60};
constexpr LayoutRect HEADER_TITLE = {10, 6, 0, 0};
constexpr LayoutRect HEADER_SUBTITLE = {16, 32, 0, 0};
constexpr LayoutRect HEADER_ICON = {400, 0, 100, 60};
constexpr LayoutRect HEADER_RULE = {0, 60, 500, 2};
constexpr LayoutRect FOOTER_RULE = {4, 312, 492, 2};

// The button row; the page's default button (Next, Install or Done) draws
// FLTK's return arrow in its right part.
constexpr LayoutRect BACK_BUTTON = {140, 323, 90, 26};
constexpr LayoutRect NEXT_BUTTON = {240, 323, 90, 26};
constexpr LayoutRect CANCEL_BUTTON = {390, 323, 90, 26};
constexpr LayoutRect HELP_BUTTON = {340, 323, 26, 26};

// The welcome page; its texts are centred on their X.
constexpr LayoutRect WELCOME_PICTURE = {0, 0, 144, 312};
constexpr LayoutRect WELCOME_BACKGROUND = {144, 0, 356, 312};
constexpr LayoutRect WELCOME_RULE = {144, 0, 2, 312};
constexpr LayoutRect WELCOME_NAME = {323, 6, 0, 0};
constexpr LayoutRect WELCOME_VERSION = {323, 48, 0, 0};
constexpr LayoutRect WELCOME_LOGO = {162, 76, 320, 113};
constexpr LayoutRect WELCOME_FOR = {323, 196, 0, 0};
constexpr LayoutRect WELCOME_RELEASES = {323, 212, 0, 0};
constexpr LayoutRect WELCOME_TEXT = {176, 244, 292, 130};

// The driver page.
constexpr LayoutRect DRIVER_STATUS = {32, 92, 436, 152};
constexpr LayoutRect DRIVER_SKIP_BUTTON = {320, 260, 150, 26};
constexpr LayoutRect DRIVER_UPDATE_BUTTON = {30, 260, 120, 26};

// The folder page.
constexpr LayoutRect PATH_MENU = {32, 75, 436, 30};
constexpr LayoutRect FOLDER_BROWSER = {32, 112, 436, 186};
// Why Next is usable or not, between the list and the footer rule.
constexpr LayoutRect FOLDER_REASON = {32, 298, 436, 14};

// The libraries page. The details of the library shown fill
// LIBRARY_DETAILS: its picture at the top, LIBRARY_PICTURE_GAP below it,
// then its description in the rest.
constexpr LayoutRect LIBRARY_ALL_BUTTON = {36, 74, 70, 16};
constexpr LayoutRect LIBRARY_NONE_BUTTON = {120, 74, 90, 16};
constexpr LayoutRect LIBRARY_LIST = {16, 100, 200, 180};
constexpr LayoutRect LIBRARY_NAME = {236, 72, 244, 20};
constexpr LayoutRect LIBRARY_DETAILS = {236, 100, 244, 182};
constexpr int LIBRARY_PICTURE_GAP = 12;

// The copy page; the failure text takes the file name's place.
constexpr LayoutRect COPY_STATUS = {64, 80, 0, 0};
constexpr LayoutRect COPY_PROGRESS = {64, 105, 372, 25};
constexpr LayoutRect COPY_FILE_BOX = {64, 136, 372, 160};

// The finished page.
constexpr LayoutRect FINISHED_PICTURE = {5, 65, 490, 242};
// The driver's outcome, left of the buttons.
constexpr LayoutRect FINISHED_DRIVER = {8, 321, 128, 30};

// The help window, a window of its own; its texts are centred on their X.
constexpr LayoutRect HELP_WINDOW = {0, 0, 400, 360};
constexpr LayoutRect HELP_BACKGROUND = {0, 0, 400, 60};
constexpr LayoutRect HELP_TITLE = {200, 4, 0, 0};
constexpr LayoutRect HELP_RELEASES = {200, 26, 0, 0};
constexpr LayoutRect HELP_HEADER_RULE = {0, 60, 400, 2};
constexpr LayoutRect HELP_LOG = {32, 75, 336, 223};
constexpr LayoutRect HELP_FOOTER_RULE = {4, 312, 392, 2};
constexpr LayoutRect HELP_OK_BUTTON = {155, 323, 90, 26};

// The uninstaller's window: the question, then the progress, then the outcome.
constexpr LayoutRect UNINSTALL_WINDOW = {0, 0, 440, 180};
constexpr LayoutRect UNINSTALL_TEXT = {15, 10, 410, 78};
constexpr LayoutRect UNINSTALL_OUTCOME = {15, 10, 410, 128};
constexpr LayoutRect UNINSTALL_PROGRESS = {15, 92, 410, 22};
constexpr LayoutRect UNINSTALL_FILE = {15, 116, 410, 20};
constexpr LayoutRect UNINSTALL_REMOVE_BUTTON = {235, 144, 90, 26};
constexpr LayoutRect UNINSTALL_CANCEL_BUTTON = {335, 144, 90, 26};

#endif
