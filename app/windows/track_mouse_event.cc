// track_mouse_event.cc -- FLTK's _TrackMouseEvent, answered by user32 instead of comctl32
//
// FLTK calls comctl32's _TrackMouseEvent, the only reason the programs
// would import comctl32.dll, which is no KnownDLL: Windows would look for it
// beside the program first. comctl32's function has only called user32's
// TrackMouseEvent since Windows 98, so the import slot the linker would
// fill from comctl32 is defined here, pointing at a call of user32's.

#include <windows.h>

#ifdef _WIN64
#define TRACK_MOUSE_EVENT_IMPORT "__imp__TrackMouseEvent"
#else
#define TRACK_MOUSE_EVENT_IMPORT "__imp___TrackMouseEvent@4"
#endif

static BOOL WINAPI track_mouse_event(LPTRACKMOUSEEVENT event) {
  return TrackMouseEvent(event);
}

extern "C" {
BOOL(WINAPI *track_mouse_event_import)
(LPTRACKMOUSEEVENT) __asm__(TRACK_MOUSE_EVENT_IMPORT) = track_mouse_event;
}
