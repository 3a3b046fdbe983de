// inf-reader-posix.cc -- POSIX stand-in for reading INF files through the setup services
//
// An INF is read whole when it is opened: every line is kept with its
// section, split at its "=". A line's value text, as SetupGetLineTextA gives
// it (values after "=" joined by commas, quotes removed, %key% replaced from
// [Strings]), and its key are made anew whenever asked for and cut at
// INF_LINE_TEXT_MAX characters, so a string referenced many times costs at
// most that much per line asked for, and nothing of it is kept. Section and key names are matched
// without regard to case, and sections of the same name read as one, as
// Windows does.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "driver/setup_api.h"
#include "driver/simulated_windows.h"

// A growable text; `data` is NUL-ended whenever length > 0.
struct Text {
  char *data;      // the bytes, allocated
  size_t length;   // bytes held
  size_t capacity; // bytes allocated
  size_t limit;    // the most bytes it takes (more are dropped), 0 for no limit
};

// The most characters of a line's value text or key: more than any caller
// reads, and the bound on what one line's %key% references can expand to.
#define INF_LINE_TEXT_MAX 8191

struct InfLine {
  const char *section; // name of the section holding the line
  char *raw_key;       // the text before "=" as written, or null when the line has none
  char *raw_value;     // the text after "=" (the whole line without one), comment removed
};

struct InfString {
  char *name;  // key of a [Strings] line
  char *value; // its value, quotes removed
};

struct InfFile {
  char *bytes; // the file, cut in place into NUL-ended raw lines
  InfLine *lines;
  int line_count;
  int line_capacity;
  InfString *strings; // sorted by name, case ignored, for %key% lookups
  int string_count;
};

// A string key as it appears between percent signs, not NUL-ended.
struct StringKey {
  const char *name;
  size_t length;
};

// @returns 0 if the bytes were added, -1 if memory ran out
static int text_add(Text *text, const char *bytes, size_t count) {
  if (text->limit && count > text->limit - text->length)
    count = text->limit - text->length;
  if (text->length + count + 1 > text->capacity) {
    size_t capacity = (text->length + count + 1) * 2;
    char *data = (char *)realloc(text->data, capacity);
    if (!data)
      return -1;
    text->data = data;
    text->capacity = capacity;
  }
  memcpy(text->data + text->length, bytes, count);
  text->length += count;
  text->data[text->length] = 0;
  return 0;
}

static int compare_strings(const void *a, const void *b) {
  return strcasecmp(((const InfString *)a)->name, ((const InfString *)b)->name);
}

static int compare_key(const void *key, const void *element) {
  const StringKey *wanted = (const StringKey *)key;
  const char *name = ((const InfString *)element)->name;
  int order = strncasecmp(wanted->name, name, wanted->length);
  if (order == 0 && name[wanted->length])
    return -1;
  return order;
}

// @returns the [Strings] value of `key`, or null when the INF has none
static const char *string_value(const InfFile *inf, StringKey key) {
  if (!inf->strings)
    return NULL;
  InfString *found =
      (InfString *)bsearch(&key, inf->strings, inf->string_count, sizeof(InfString), compare_key);
  return found ? found->value : NULL;
}

// Adds a %key% at `at` (its first "%") to `out`: the [Strings] value when
// `inf` has one, "%" for "%%", else the text as written.
// @returns the last character used, or null if memory ran out
static const char *add_string_key(Text *out, const char *at, const InfFile *inf) {
  const char *end = strchr(at + 1, '%');
  if (!end)
    return text_add(out, at, 1) == 0 ? at : NULL;
  if (end == at + 1)
    return text_add(out, "%", 1) == 0 ? end : NULL;
  const char *value = string_value(inf, StringKey{at + 1, (size_t)(end - at - 1)});
  int added =
      value ? text_add(out, value, strlen(value)) : text_add(out, at, (size_t)(end - at + 1));
  return added == 0 ? end : NULL;
}

// Turns raw INF values into value text: fields split at unquoted commas,
// each trimmed of unquoted blanks, quotes removed ("" inside quotes is one
// quote), and %key% replaced when `inf` is given. An unterminated quote runs
// to the end of the line. The text is cut at INF_LINE_TEXT_MAX characters.
// @returns the text (allocated), or null if memory ran out
static char *value_text(const char *raw, const InfFile *inf) {
  Text out = {NULL, 0, 0, INF_LINE_TEXT_MAX};
  if (text_add(&out, "", 0) != 0)
    return NULL;
  size_t field_start = 0; // where the current field's text begins
  size_t keep = 0;        // end of the field's text without trailing blanks
  int quoted = 0;
  for (const char *at = raw; at && *at && out.length < INF_LINE_TEXT_MAX; at++) {
    char c = *at;
    if (c == '"' && quoted && at[1] == '"') {
      at = text_add(&out, at, 1) == 0 ? at + 1 : NULL;
      keep = out.length;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      out.length = keep;
      at = text_add(&out, ",", 1) == 0 ? at : NULL;
      field_start = keep = out.length;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (out.length > field_start && text_add(&out, at, 1) != 0)
        at = NULL;
    } else if (!quoted && c == '%' && inf) {
      at = add_string_key(&out, at, inf);
      keep = out.length;
    } else {
      at = text_add(&out, at, 1) == 0 ? at : NULL;
      keep = out.length;
    }
    if (!at) {
      free(out.data);
      return NULL;
    }
  }
  out.length = keep;
  out.data[keep] = 0;
  return out.data;
}

// @returns the first `c` in `line` outside double quotes, or null
static char *find_unquoted(char *line, char c) {
  int quoted = 0;
  for (char *at = line; *at; at++) {
    if (*at == '"')
      quoted = !quoted;
    else if (*at == c && !quoted)
      return at;
  }
  return NULL;
}

static char *trim(char *text) {
  while (*text == ' ' || *text == '\t')
    text++;
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
    text[--length] = 0;
  return text;
}

static void free_inf(InfFile *inf) {
  for (int i = 0; i < inf->string_count; i++) {
    free(inf->strings[i].name);
    free(inf->strings[i].value);
  }
  free(inf->strings);
  free(inf->lines);
  free(inf->bytes);
  free(inf);
}

// Reads the whole file, NUL-ended.
// @returns the bytes (allocated) and their count in *size, or null with
// the error code recorded
static char *read_whole_file(const char *path, size_t *size) {
  FILE *file = fopen(path, "rb");
  if (!file) {
    simulated_fail(simulated_error_from_errno(errno));
    return NULL;
  }
  Text bytes = {NULL, 0, 0, 0};
  char chunk[65536];
  size_t got;
  int failed = text_add(&bytes, "", 0);
  while (failed == 0 && (got = fread(chunk, 1, sizeof chunk, file)) > 0)
    failed = text_add(&bytes, chunk, got);
  int read_error = ferror(file) ? errno : 0;
  fclose(file);
  if (failed || read_error) {
    free(bytes.data);
    simulated_fail(failed ? ERROR_NOT_ENOUGH_MEMORY : simulated_error_from_errno(read_error));
    return NULL;
  }
  *size = bytes.length;
  return bytes.data;
}

// Records `raw` (a line of the file's bytes) split at its first unquoted "=".
// @returns 0 if the line was recorded, -1 if memory ran out
static int add_line(InfFile *inf, const char *section, char *raw) {
  if (inf->line_count == inf->line_capacity) {
    int capacity = inf->line_capacity ? inf->line_capacity * 2 : 64;
    InfLine *lines = (InfLine *)realloc(inf->lines, capacity * sizeof(InfLine));
    if (!lines)
      return -1;
    inf->lines = lines;
    inf->line_capacity = capacity;
  }
  char *equals = find_unquoted(raw, '=');
  if (equals)
    *equals = 0;
  inf->lines[inf->line_count++] =
      equals ? InfLine{section, raw, equals + 1} : InfLine{section, NULL, raw};
  return 0;
}

// Cuts the file into raw lines (a NUL byte ends a line too, so binary
// content cannot hide text), strips comments and records the lines that
// belong to a section. Lines before the first section are ignored.
// @returns 0 if done, else the error code for GetLastError
static DWORD split_lines(InfFile *inf, size_t size) {
  const char *section = NULL;
  char *end = inf->bytes + size; // the terminating NUL
  for (char *line = inf->bytes; line < end;) {
    char *next = line;
    while (next < end && *next != '\n' && *next != '\r' && *next)
      next++;
    *next = 0;
    char *comment = find_unquoted(line, ';');
    if (comment)
      *comment = 0;
    char *text = trim(line);
    line = next + 1;
    if (!*text)
      continue;
    if (*text == '[') {
      char *close = strchr(text, ']');
      if (!close)
        return ERROR_BAD_SECTION_NAME_LINE;
      *close = 0;
      section = trim(text + 1);
    } else if (section && add_line(inf, section, text) != 0) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  return 0;
}

// Collects [Strings] first, since any line may use its keys.
// @returns 0 if done, -1 if memory ran out
static int collect_strings(InfFile *inf) {
  inf->strings = (InfString *)calloc(inf->line_count + 1, sizeof(InfString));
  if (!inf->strings)
    return -1;
  for (int i = 0; i < inf->line_count; i++) {
    const InfLine *line = &inf->lines[i];
    if (strcasecmp(line->section, "Strings") != 0 || !line->raw_key)
      continue;
    InfString *entry = &inf->strings[inf->string_count++];
    entry->name = value_text(line->raw_key, NULL);
    entry->value = value_text(line->raw_value, NULL);
    if (!entry->name || !entry->value)
      return -1;
  }
  qsort(inf->strings, inf->string_count, sizeof(InfString), compare_strings);
  return 0;
}

// Size of the buffers that hold an INF's path.
#define INF_PATH_SIZE 1024

// Finds an INF: a path is used as given, a bare name is looked up in the
// system INF folder.
// @returns 0 if its path is in `path` (INF_PATH_SIZE bytes), -1 with the
// error code recorded
static int inf_file_path(const char *name, char *path) {
  char rel[INF_PATH_SIZE];
  size_t length = strlen(name);
  if (length + 5 > INF_PATH_SIZE) {
    simulated_fail(ERROR_FILENAME_EXCED_RANGE);
    return -1;
  }
  if (strchr(name, '/')) {
    memcpy(path, name, length + 1);
    return 0;
  }
  snprintf(rel, sizeof rel, "inf/%s", name);
  return simulated_path(path, INF_PATH_SIZE, rel);
}

HINF SetupOpenInfFileA(const char *FileName, const char *, DWORD, UINT *) {
  char path[INF_PATH_SIZE];
  if (!FileName || !*FileName) {
    simulated_fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (inf_file_path(FileName, path) != 0)
    return INVALID_HANDLE_VALUE;
  InfFile *inf = (InfFile *)calloc(1, sizeof(InfFile));
  if (!inf) {
    simulated_fail(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  size_t size = 0;
  inf->bytes = read_whole_file(path, &size);
  if (!inf->bytes) {
    free_inf(inf);
    return INVALID_HANDLE_VALUE;
  }
  DWORD code = split_lines(inf, size);
  if (code == 0 && collect_strings(inf) != 0)
    code = ERROR_NOT_ENOUGH_MEMORY;
  if (code != 0) {
    free_inf(inf);
    simulated_fail(code);
    return INVALID_HANDLE_VALUE;
  }
  return (HINF)inf;
}

static InfFile *inf_of(HINF handle) {
  return handle == INVALID_HANDLE_VALUE ? NULL : (InfFile *)handle;
}

// @returns the index of the first line of `section` (with `key`, unless
// null) from line `from` on, or -1
static int find_line(const InfFile *inf, int from, const char *section, const char *key) {
  for (int i = from; i < inf->line_count; i++) {
    const InfLine *line = &inf->lines[i];
    if (strcasecmp(line->section, section) != 0)
      continue;
    if (!key)
      return i;
    char *line_key = line->raw_key ? value_text(line->raw_key, inf) : NULL;
    int same = line_key && strcasecmp(line_key, key) == 0;
    free(line_key);
    if (same)
      return i;
  }
  return -1;
}

BOOL SetupFindFirstLineA(HINF InfHandle, const char *Section, const char *Key,
                         INFCONTEXT *Context) {
  InfFile *inf = inf_of(InfHandle);
  if (!inf || !Section || !Context)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  int line = find_line(inf, 0, Section, Key);
  if (line < 0)
    return simulated_fail(ERROR_LINE_NOT_FOUND);
  *Context = INFCONTEXT{InfHandle, InfHandle, 0, (UINT)line};
  return 1;
}

BOOL SetupFindNextLine(const INFCONTEXT *ContextIn, INFCONTEXT *ContextOut) {
  InfFile *inf = ContextIn ? inf_of(ContextIn->Inf) : NULL;
  if (!inf || !ContextOut || ContextIn->Line >= (UINT)inf->line_count)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  INFCONTEXT at = *ContextIn;
  int line = find_line(inf, (int)at.Line + 1, inf->lines[at.Line].section, NULL);
  if (line < 0)
    return simulated_fail(ERROR_LINE_NOT_FOUND);
  at.Line = (UINT)line;
  *ContextOut = at;
  return 1;
}

BOOL SetupGetLineTextA(const INFCONTEXT *Context, HINF InfHandle, const char *Section,
                       const char *Key, char *ReturnBuffer, DWORD ReturnBufferSize,
                       DWORD *RequiredSize) {
  InfFile *inf = inf_of(Context ? Context->Inf : InfHandle);
  if (!inf || (!Context && (!Section || !Key)))
    return simulated_fail(ERROR_INVALID_PARAMETER);
  int line = Context ? (int)Context->Line : find_line(inf, 0, Section, Key);
  if (line < 0 || line >= inf->line_count)
    return simulated_fail(ERROR_LINE_NOT_FOUND);
  char *value = value_text(inf->lines[line].raw_value, inf);
  if (!value)
    return simulated_fail(ERROR_NOT_ENOUGH_MEMORY);
  size_t needed = strlen(value) + 1;
  if (RequiredSize)
    *RequiredSize = (DWORD)needed;
  BOOL fits = !ReturnBuffer || ReturnBufferSize >= needed;
  if (ReturnBuffer && fits)
    memcpy(ReturnBuffer, value, needed);
  free(value);
  return fits ? 1 : simulated_fail(ERROR_INSUFFICIENT_BUFFER);
}

void SetupCloseInfFile(HINF InfHandle) {
  InfFile *inf = inf_of(InfHandle);
  if (inf)
    free_inf(inf);
}
