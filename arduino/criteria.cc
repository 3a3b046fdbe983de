// criteria.cc -- test an Arduino folder against one release's criteria file

#include "arduino/criteria.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include "arduino/cksum.h"
#include "core/detection_log.h"
#include "core/portable.h"
#include "payload/payload.h"

enum {
  CRITERIA_PATH_SIZE = 4356, // folder plus relative path; also the read buffer
  FOLDER_CUT = 4315,         // characters of the folder kept in a path
  PATH_CUT = 4354,           // characters of a whole path
  LOG_ARG_SIZE = 1024,       // an argument as the log shows it
  MAX_NUMBERS = 32,          // zipcksum numbers; reaching this many is malformed
};

static const char INTERNAL_ERROR[] = " INTERNAL ERROR, This is never supposed to happen! :(\n";

// A test of one path, held in a CRITERIA_PATH_SIZE buffer that the test may
// reuse; logs its own outcome text.
// @returns 1 if the test passed, 0 if not
typedef int (*path_test)(char *path, const int *release);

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

// Puts the argument after the folder part of the path, cutting the whole
// path at PATH_CUT characters.
static void append_to_folder(char *path, char *folder_end, const char *arg, size_t length) {
  copy_part(folder_end, PATH_CUT + 1 - (size_t)(folder_end - path), arg, length);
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

// Opens `path` for reading only if it is a regular file: a directory opens
// on POSIX systems but is no file, and a FIFO must not stall the check.
// @returns the descriptor, or -1
static int open_regular_file(const char *path) {
  int fd = open(path, OPEN_READ_FLAGS);
  if (fd < 0)
    return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    return fd;
  close(fd);
  return -1;
}

// Opens a jar read-only, so that closing it can never write it back.
// @returns the archive, or null if it is missing or not a consistent zip
static zip_t *open_jar(const char *path) {
  int fd = open_regular_file(path);
  if (fd < 0)
    return NULL;
  int error;
  zip_t *jar = zip_fdopen(fd, ZIP_CHECKCONS, &error);
  if (!jar)
    close(fd);
  return jar;
}

static int test_dir(char *path, const int *) {
  DIR *dir = opendir(path);
  if (dir)
    closedir(dir);
  return report(dir != NULL, " present\n", " missing\n");
}

static int test_file(char *path, const int *) {
  int fd = open_regular_file(path);
  if (fd >= 0)
    close(fd);
  return report(fd >= 0, " present\n", " missing\n");
}

static int test_version(char *path, const int *release) {
  int fd = open_regular_file(path);
  if (fd < 0)
    return report(0, "", " file missing\n");
  // The path is no longer needed: its buffer takes the start of the file.
  ssize_t got = read(fd, path, CRITERIA_PATH_SIZE - 1);
  close(fd);
  path[got > 0 ? got : 0] = '\0';
  int found[3];
  if (read_release(path, found) != 0)
    return report(0, "", " incorrect version format\n");
  if (found[0] != release[0] || found[1] != release[1] || found[2] != release[2]) {
    log_printf(" wrong version: %d.%d.%d", found[0], found[1], found[2]);
    return 0;
  }
  return report(1, " version matches\n", "");
}

static int test_zipfile(char *path, const int *) {
  zip_t *zip = open_jar(path);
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
static int check_zip_member(char *path, char *folder_end, const char *arg, size_t length) {
  const char *blank = (const char *)memchr(arg, ' ', length);
  char shown[LOG_ARG_SIZE];
  copy_part(shown, sizeof shown, arg, blank ? (size_t)(blank - arg) : length);
  log_printf("    java: \"%s\" ", shown);
  append_to_folder(path, folder_end, arg, length);
  uint32_t numbers[MAX_NUMBERS];
  int count;
  const char *name = split_zipcksum(folder_end, numbers, &count);
  if (!name)
    return report(0, "", INTERNAL_ERROR);
  zip_t *jar = open_jar(path);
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
  int read_ok = cksum_member(member, st.size, path, &crc);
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
static int check_line(const char *folder, const char *line, size_t length, const int *release) {
  char path[CRITERIA_PATH_SIZE];
  char *folder_end = bounded_copy(path, FOLDER_CUT + 1, folder);
  const char *end = line + length;
  for (const PathKind &kind : path_kinds) {
    const char *arg = line_argument(line, length, kind.prefix);
    if (!arg)
      continue;
    char shown[LOG_ARG_SIZE];
    copy_part(shown, sizeof shown, arg, (size_t)(end - arg));
    log_printf("    %s: \"%s\" ", kind.name, shown);
    append_to_folder(path, folder_end, arg, (size_t)(end - arg));
    return kind.test(path, release);
  }
  const char *arg = line_argument(line, length, ZIPCKSUM_PREFIX);
  if (arg)
    return check_zip_member(path, folder_end, arg, (size_t)(end - arg));
  return 1;
}

int check_criteria(const char *folder, int index) {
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
