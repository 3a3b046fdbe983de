// install_log.cc -- the --log file: one event a line, a key and tab-separated fields

#include "cli/install_log.h"

#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cli/log_file.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "install/work_times.h"

// Writes tab-separated event lines to one stream shared by the whole file, null while no log is
// open, so callers need not ask whether there is one. The other loggers pass their fields to
// log_event, which does not check its writes; a failure is reported when close_install_log reads
// the stream's error state.
static FILE *log_file;       // the open log, or null
static const char *log_path; // its path, for messages

int open_install_log(const char *path) {
  log_file = create_log_file(path);
  if (!log_file)
    return -1;
  // Kept as a pointer, not copied: the string must live until close_install_log has run.
  log_path = path;
  return 0;
}

void log_event(const char *key, const char *format, ...) {
  if (!log_file)
    return;
  fprintf(log_file, "%s\t", key);
  va_list args;
  va_start(args, format);
  vfprintf(log_file, format, args);
  va_end(args);
  fputc('\n', log_file);
}

log_field log_text(const char *text) {
  log_field field;
  size_t used = 0;
  for (; *text && used + 2 < sizeof field.text; text++) {
    const char *escape = *text == '\\'   ? "\\\\"
                         : *text == '\t' ? "\\t"
                         : *text == '\n' ? "\\n"
                         : *text == '\r' ? "\\r"
                                         : NULL;
    if (escape) {
      memcpy(field.text + used, escape, 2);
      used += 2;
    } else {
      field.text[used++] = *text;
    }
  }
  field.text[used] = '\0';
  return field;
}

void log_event_lines(const char *key, const char *text) {
  while (*text) {
    size_t len = strcspn(text, "\n");
    std::string line(text, len);
    log_event(key, "%s", log_text(line.c_str()).text);
    text += len;
    if (*text)
      text++;
  }
}

int close_install_log(void) {
  if (!log_file)
    return 0;
  int failed = ferror(log_file) | fclose(log_file);
  // Makes later log_event calls and a second close do nothing.
  log_file = NULL;
  if (failed) {
    set_error("Error while writing the log file \"%s\".", log_path);
    return -1;
  }
  return 0;
}

static void log_change(const InstallChange *change) {
  if (!log_file)
    return;
  switch (change->kind) {
  case INSTALL_WRITE_FILE:
    log_event("write", "%u\t%s", (unsigned)change->size,
              log_text((std::string(change->folder) + change->name).c_str()).text);
    break;
  case INSTALL_MEMBER_REPLACED:
    log_event("replace", "%u\t%s\t%s", (unsigned)change->size, log_text(change->folder).text,
              log_text(change->name).text);
    break;
  case INSTALL_MEMBER_ADDED:
    log_event("add", "%u\t%s\t%s", (unsigned)change->size, log_text(change->folder).text,
              log_text(change->name).text);
    break;
  case INSTALL_DELETE_FILE:
    log_event("delete", "%s", log_text((std::string(change->folder) + change->name).c_str()).text);
    break;
  case INSTALL_PUT_MEMBER:
    break; // told only before a change, and this watcher watches changes made
  }
}

void log_install_room(void) {
  log_event("space", "%" PRIu64 "\t%" PRIu64, state.install_needed, state.install_available);
}

void log_work_times(double total) {
  char line[256];
  size_t used = 0;
  // snprintf returns the length it wanted, so used can pass 256; the test then ends the loop
  // before sizeof line - used wraps.
  for (int work = 0; work < WORK_COUNT && used < sizeof line; work++)
    used += (size_t)snprintf(line + used, sizeof line - used, "%s\t%.3f\t",
                             work_name((run_work)work), work_seconds((run_work)work));
  log_event("times", "%stotal\t%.3f", line, total);
}

const InstallWatcher log_watcher = {0, log_change, log_install_room};
