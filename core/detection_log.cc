// detection_log.cc -- append to and clear the folder verification log

#include "core/detection_log.h"

#include <stdarg.h>
#include <stdio.h>

#include <FL/Fl_Text_Buffer.H>

#include "core/installer_state.h"

// Formats each message in a stack array, then appends it to the one text buffer held in the
// installer state, which clearing empties but does not free.
enum { LOG_CALL_SIZE = 4096 };

void create_detection_log(void) {
  // A repeated call keeps the existing buffer and its text.
  if (!state.detection_log)
    state.detection_log = new Fl_Text_Buffer(LOG_CALL_SIZE);
}

void log_printf(const char *format, ...) {
  if (!state.detection_log)
    return;
  char text[LOG_CALL_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state.detection_log->insert(state.detection_log->length(), text);
}

void clear_log(void) {
  if (state.detection_log)
    state.detection_log->text("");
}
