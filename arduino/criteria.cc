// criteria.cc -- test an Arduino folder against one release's criteria file

#include "arduino/criteria.h"

#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <zip.h>

#include "arduino/cksum.h"
#include "core/detection_log.h"
#include "install/folder_below.h"
#include "install/last_error.h"
#include "payload/payload.h"

enum {
  CRITERIA_PATH_SIZE = 4356, // a path below the folder, cut to fit; also the read buffer
  LOG_ARG_SIZE = 1024,       // an argument as the log shows it
  MAX_NUMBERS = 32,          // zipcksum numbers; reaching this many is malformed
};

static const char INTERNAL_ERROR[] = " INTERNAL ERROR, This is never supposed to happen! :(\n";

// A test of the path `rel` below the held folder, with a CRITERIA_PATH_SIZE
// buffer to read into; logs its own outcome text.
// @returns 1 if the test passed, 0 if not
typedef int (*path_test)(const held_folder *root, const char *rel, char *buffer,
                         const int *release);

struct PathKind {
  const char *prefix; // line prefix, lower case with its colon
  const char *name;   // the kind as the log names it
  path_test test;
};

char *bounded_copy(char *dst, size_t size, const char *src) {
  if (size == 0)
    return dst;
  char *last = dst + size - 1;
  while (dst < last && *src)
    *dst++ = *src++;
  *dst = '\0';
  return dst;
}

static size_t smaller(size_t a, size_t b) {
  return a < b ? a : b;
}

// Copies the `length` bytes at `text` (a line is not terminated) into a
// buffer of `size` bytes, cut to fit.
static void copy_part(char *dst, size_t size, const char *text, size_t length) {
  bounded_copy(dst, smaller(size, length + 1), text);
}

// Reads the decimal digits at `text`, refusing a value above `limit` rather
// than letting it wrap into a number that might match.
// @returns the position after the digits, or null if there is no digit or
// the value is too big
static const char *read_digits(const char *text, uint32_t limit, uint32_t *value) {
  if (*text < '0' || *text > '9')
    return NULL;
  uint32_t v = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    uint32_t digit = (uint32_t)(*text - '0');
    if (v > (limit - digit) / 10)
      return NULL;
    v = v * 10 + digit;
  }
  *value = v;
  return text;
}

// Reads an integer the way scanf's "%d" does (white space, then an optional
// sign, then digits), but without overflow.
// @returns the position after it, or null
static const char *read_int(const char *text, int *value) {
  while (isspace((unsigned char)*text))
    text++;
  int negative = *text == '-';
  if (*text == '-' || *text == '+')
    text++;
  uint32_t digits;
  text = read_digits(text, INT_MAX, &digits);
  if (!text)
    return NULL;
  *value = negative ? -(int)digits : (int)digits;
  return text;
}

// Reads a release number "%d.%d.%d" at the start of `text`.
// @returns 0 if three numbers were read, -1 if not
static int read_release(const char *text, int release[3]) {
  for (int i = 0; i < 3; i++) {
    if (i > 0 && *text++ != '.')
      return -1;
    text = read_int(text, &release[i]);
    if (!text)
      return -1;
  }
  return 0;
}

// Logs the outcome text of a test.
// @returns `passed`
static int report(int passed, const char *success, const char *failure) {
  log_printf("%s", passed ? success : failure);
  return passed;
}

// Logs why `rel` could not be read (last_error).
// @returns 0
static int refused(void) {
  log_printf(" cannot be read: %s\n", get_last_error());
  return 0;
}

// Opens the file `rel` below the held folder for reading: a plain file
// only, reached without following a link and opened without waiting.
// @returns the descriptor; -1 if it is missing (*kind BELOW_FILE_ABSENT)
// or cannot be read (reason in last_error)
static int open_checked_file(const held_folder *root, const char *rel, below_file *kind,
                             uint64_t *size) {
  int fd = -1;
  *kind = open_below_for_reading(root, rel, &fd, size);
  return *kind == BELOW_FILE_OK ? fd : -1;
}

// Opens a jar read-only, so that closing it can never write it back; one
// larger than any Arduino jar is not read.
// @returns the archive; null if it is missing or not a consistent zip
// (*kind BELOW_FILE_OK or BELOW_FILE_ABSENT), or cannot be read (reason in
// last_error)
static zip_t *open_jar(const held_folder *root, const char *rel, below_file *kind) {
  uint64_t size;
  int fd = open_checked_file(root, rel, kind, &size);
  if (fd < 0)
    return NULL;
  if (size > MAX_JAR_BYTES) {
    close(fd);
    *kind = BELOW_FILE_TOO_BIG;
    refuse_too_big(rel);
    return NULL;
  }
  int error;
  zip_t *jar = zip_fdopen(fd, ZIP_CHECKCONS, &error);
  if (!jar)
    close(fd);
  return jar;
}

// @returns 1 when what was found at a name counts as missing (nothing, or
// nothing of the kind the line names, or nothing readable), 0 when it is
// refused: a link, FIFO, device or socket, a jar too large, a file in use
static int missing_kind(below_file kind) {
  return kind != BELOW_FILE_LINK && kind != BELOW_FILE_SPECIAL && kind != BELOW_FILE_TOO_BIG &&
         kind != BELOW_FILE_IN_USE;
}

static int test_dir(const held_folder *root, const char *rel, char *, const int *) {
  char folder[CRITERIA_PATH_SIZE];
  snprintf(folder, sizeof folder, "%s/", rel);
  below_file kind = enter_folder_for_reading(root, folder);
  leave_folder(SLOT_READS);
  if (!missing_kind(kind))
    return refused();
  return report(kind == BELOW_FILE_OK, " present\n", " missing\n");
}

static int test_file(const held_folder *root, const char *rel, char *, const int *) {
  below_file kind;
  uint64_t size;
  int fd = open_checked_file(root, rel, &kind, &size);
  if (fd < 0 && !missing_kind(kind))
    return refused();
  if (fd >= 0)
    close(fd);
  return report(fd >= 0, " present\n", " missing\n");
}

static int test_version(const held_folder *root, const char *rel, char *buffer,
                        const int *release) {
  below_file kind;
  uint64_t size;
  int fd = open_checked_file(root, rel, &kind, &size);
  if (fd < 0)
    return missing_kind(kind) ? report(0, "", " file missing\n") : refused();
  ssize_t got = read(fd, buffer, CRITERIA_PATH_SIZE - 1);
  close(fd);
  buffer[got > 0 ? got : 0] = '\0';
  int found[3];
  if (read_release(buffer, found) != 0)
    return report(0, "", " incorrect version format\n");
  if (found[0] != release[0] || found[1] != release[1] || found[2] != release[2]) {
    log_printf(" wrong version: %d.%d.%d", found[0], found[1], found[2]);
    return 0;
  }
  return report(1, " version matches\n", "");
}

static int test_zipfile(const held_folder *root, const char *rel, char *, const int *) {
  below_file kind;
  zip_t *zip = open_jar(root, rel, &kind);
  if (!zip && !missing_kind(kind))
    return refused();
  if (zip)
    zip_close(zip);
  return report(zip != NULL, " present\n", " missing or corrupt\n");
}

static const PathKind path_kinds[] = {
    {"dir:", "dir", test_dir},
    {"file:", "file", test_file},
    {"version:", "version", test_version},
    {"zipfile:", "zip file", test_zipfile},
};

static const char ZIPCKSUM_PREFIX[] = "zipcksum:";

// Splits the zipcksum argument in `text` (jar path, blanks, numbers, member
// name): ends the jar path, stores the numbers and counts them.
// @returns the member name, or null if the argument is malformed
static const char *split_zipcksum(char *text, uint32_t numbers[MAX_NUMBERS], int *count) {
  char *at = strchr(text, ' ');
  if (!at)
    return NULL;
  while (*at == ' ')
    *at++ = '\0';
  *count = 0;
  while (read_digits(at, UINT32_MAX, &numbers[*count])) {
    if (++*count == MAX_NUMBERS)
      return NULL;
    at = strchr(at, ' ');
    if (!at)
      return NULL;
    at += strspn(at, " ");
    if (!*at)
      return NULL;
  }
  if (*count < 2 || *count % 2 != 0)
    return NULL;
  return at;
}

// @returns 1 if a pair has this size and, when `crc` is given, this
// checksum as well; else 0
static int pair_matches(const uint32_t *numbers, int count, zip_uint64_t size,
                        const uint32_t *crc) {
  for (int i = 0; i + 1 < count; i += 2) {
    if (numbers[i + 1] == size && (!crc || numbers[i] == *crc))
      return 1;
  }
  return 0;
}

// Streams `size` bytes of the member through `buffer` into the checksum.
// @returns 1 if the member read without error (possibly short), 0 if not
static int cksum_member(zip_file_t *member, zip_uint64_t size, char *buffer, uint32_t *crc) {
  uint32_t running = 0;
  zip_uint64_t left = size;
  while (left > 0) {
    zip_int64_t got = zip_fread(member, buffer, smaller(left, CRITERIA_PATH_SIZE));
    if (got < 0)
      return 0;
    if (got == 0)
      break;
    running = cksum_update(running, buffer, (size_t)got);
    left -= (zip_uint64_t)got;
  }
  *crc = cksum_finish(running, size);
  return 1;
}

// Closes the jar after a failed member test and says why.
// @returns 0
static int member_failed(zip_t *jar, const char *text) {
  zip_close(jar);
  log_printf("%s", text);
  return 0;
}

// Checks a "zipcksum:" argument of `length` bytes.
// @returns 1 if the member's size and checksum equal one listed pair, else 0
static int check_zip_member(const held_folder *root, char *rel, const char *arg, size_t length) {
  const char *blank = (const char *)memchr(arg, ' ', length);
  char shown[LOG_ARG_SIZE];
  copy_part(shown, sizeof shown, arg, blank ? (size_t)(blank - arg) : length);
  log_printf("    java: \"%s\" ", shown);
  copy_part(rel, CRITERIA_PATH_SIZE, arg, length);
  uint32_t numbers[MAX_NUMBERS];
  int count;
  const char *name = split_zipcksum(rel, numbers, &count);
  if (!name)
    return report(0, "", INTERNAL_ERROR);
  below_file kind;
  zip_t *jar = open_jar(root, rel, &kind);
  if (!jar && !missing_kind(kind))
    return refused();
  if (!jar)
    return report(0, "", "missing\n");
  log_printf("object: \"%s\" ", name);
  zip_int64_t index = zip_name_locate(jar, name, 0);
  if (index < 0)
    return member_failed(jar, "missing\n");
  zip_stat_t st;
  int sized = zip_stat_index(jar, (zip_uint64_t)index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
  if (!sized || !pair_matches(numbers, count, st.size, NULL))
    return member_failed(jar, "wrong size, unsupported Arduino version\n");
  zip_file_t *member = zip_fopen_index(jar, (zip_uint64_t)index, 0);
  if (!member)
    return member_failed(jar, "unable to read\n");
  // The name lives in the path buffer, which now becomes the read buffer.
  uint32_t crc;
  int read_ok = cksum_member(member, st.size, rel, &crc);
  zip_fclose(member);
  zip_close(jar);
  if (!read_ok)
    return 0;
  return report(pair_matches(numbers, count, st.size, &crc), "checksum match\n",
                "checksum mismatch, unsupported Arduino version\n");
}

// @returns the argument after `prefix` if the line begins with it, else null
static const char *line_argument(const char *line, size_t length, const char *prefix) {
  size_t prefix_length = strlen(prefix);
  if (length < prefix_length || memcmp(line, prefix, prefix_length) != 0)
    return NULL;
  return line + prefix_length;
}

// Tests one line of `length` bytes (without its line feed).
// @returns 1 if it passed or is skipped, 0 if it failed
static int check_line(const held_folder *folder, const char *line, size_t length,
                      const int *release) {
  char path[CRITERIA_PATH_SIZE];
  const char *end = line + length;
  for (const PathKind &kind : path_kinds) {
    const char *arg = line_argument(line, length, kind.prefix);
    if (!arg)
      continue;
    char shown[LOG_ARG_SIZE];
    copy_part(shown, sizeof shown, arg, (size_t)(end - arg));
    log_printf("    %s: \"%s\" ", kind.name, shown);
    copy_part(path, sizeof path, arg, (size_t)(end - arg));
    char buffer[CRITERIA_PATH_SIZE];
    return kind.test(folder, path, buffer, release);
  }
  const char *arg = line_argument(line, length, ZIPCKSUM_PREFIX);
  if (arg)
    return check_zip_member(folder, path, arg, (size_t)(end - arg));
  return 1;
}

int check_criteria(const held_folder *folder, int index) {
  if (index < 0 || index >= payload.count)
    return 0;
  int release[3];
  if (read_release(payload.names[index], release) != 0)
    return 0;
  const char *at = (const char *)payload.data[index];
  const char *end = at + payload.sizes[index];
  while (at < end) {
    const char *feed = (const char *)memchr(at, '\n', (size_t)(end - at));
    const char *line_end = feed ? feed : end;
    if (!check_line(folder, at, (size_t)(line_end - at), release))
      return 0;
    at = feed ? feed + 1 : end;
  }
  return 1;
}
