// detection_log.h -- the account of the latest folder test, shown in the help window

#ifndef PELLIXKIT_CORE_DETECTION_LOG_H
#define PELLIXKIT_CORE_DETECTION_LOG_H

// Creates the log buffer (once, at start-up, before any folder is tested).
void create_detection_log(void);

// Appends printf-style text (at most 4095 characters, longer output cut) to
// the end of the log; adds no line feed. Does nothing before the log exists.
void log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Empties the log; does nothing before the log exists.
void clear_log(void);

#endif
