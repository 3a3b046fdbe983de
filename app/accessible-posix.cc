// accessible-posix.cc -- no screen reader service to answer on Linux

#include "app/accessible.h"

void accessible_window(Fl_Window *) {}
