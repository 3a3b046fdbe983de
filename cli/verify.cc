// verify.cc -- check an Arduino folder against what an install would put there, changing nothing

#include "cli/verify.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <zip.h>

#include "cli/install_log.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/install_steps.h"
#include "install/write_paths.h"
#include "payload/payload.h"

enum { READ_CHUNK = 65536 };

// What the folder must hold at one place after an install.
struct Expected {
  InstallChangeKind kind;    // INSTALL_WRITE_FILE, INSTALL_PUT_MEMBER or INSTALL_DELETE_FILE
  std::string path;          // below the folder: the file, or the jar
  std::string member;        // the member's name, for INSTALL_PUT_MEMBER
  const unsigned char *data; // the bytes it must hold
  uint32_t size;             // their count
};

// In the order the install makes them; a place told twice keeps its first
// position and its last content, as the install would leave it.
static std::vector<Expected> expected;
static std::map<std::string, size_t> expected_at; // place key -> index in `expected`

static void expect_change(const InstallChange *change) {
  int member = change->kind == INSTALL_PUT_MEMBER;
  Expected item = {change->kind, std::string(change->folder) + (member ? "" : change->name),
                   member ? change->name : "", change->data, change->size};
  // A deletion and a write of the same file share one place.
  std::string key = item.path + (member ? std::string("\n") + item.member : "");
  auto found = expected_at.find(key);
  if (found != expected_at.end()) {
    expected[found->second] = item;
    return;
  }
  expected_at[key] = expected.size();
  expected.push_back(item);
}

static const InstallWatcher verify_watcher = {1, expect_change, NULL};

// @returns 1 if the descriptor `fd` holds exactly `size` bytes equal to `data`, else 0
static int file_holds(int fd, const unsigned char *data, uint32_t size) {
  static unsigned char chunk[READ_CHUNK];
  uint32_t offset = 0;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0)
      return got == 0 && offset == size;
    if ((size_t)got > size - offset || memcmp(chunk, data + offset, (size_t)got) != 0)
      return 0;
    offset += (uint32_t)got;
  }
}

// What --verify says of a place whose file cannot be compared, by what is there.
// @returns "missing", or what stands at the name instead
static const char *unreadable(below_file kind) {
  switch (kind) {
  case BELOW_FILE_ABSENT:
    return "missing";
  case BELOW_FILE_LINK:
    return "link";
  case BELOW_FILE_SPECIAL:
    return "not-a-file";
  case BELOW_FILE_TOO_BIG:
    return "too-big";
  case BELOW_FILE_IN_USE:
    return "in-use";
  default:
    return "unreadable";
  }
}

// Opens `rel` below the held folder for reading, never through a link nor
// waiting for a FIFO; a jar (`jar`) only up to MAX_JAR_BYTES.
// @returns the descriptor, or -1 with what stands there in *problem
static int open_place(const held_folder *root, const std::string &rel, int jar,
                      const char **problem) {
  int fd = -1;
  uint64_t size;
  below_file kind = open_below_for_reading(root, rel.c_str(), &fd, &size);
  if (kind == BELOW_FILE_OK && jar && size > MAX_JAR_BYTES) {
    close(fd);
    kind = BELOW_FILE_TOO_BIG;
  }
  *problem = kind == BELOW_FILE_OK ? NULL : unreadable(kind);
  return kind == BELOW_FILE_OK ? fd : -1;
}

// @returns the problem with the file `item` below the held folder, or null
static const char *check_file(const held_folder *root, const Expected &item) {
  const char *problem;
  int fd = open_place(root, item.path, 0, &problem);
  if (fd < 0)
    return problem;
  int same = file_holds(fd, item.data, item.size);
  close(fd);
  return same ? NULL : "different";
}

// The jar last opened, kept open while its members are checked in a row,
// or the problem met opening it.
static zip_t *open_jar;
static std::string open_jar_path;
static const char *open_jar_problem;

static zip_t *jar_at(const held_folder *root, const std::string &path) {
  if (open_jar_path == path)
    return open_jar;
  if (open_jar)
    zip_discard(open_jar);
  open_jar = NULL;
  open_jar_path = path;
  int fd = open_place(root, path, 1, &open_jar_problem);
  if (fd < 0)
    return NULL;
  open_jar = zip_fdopen(fd, ZIP_RDONLY, NULL);
  if (!open_jar) {
    close(fd);
    open_jar_problem = "missing";
  }
  return open_jar;
}

static void close_jar(void) {
  if (open_jar)
    zip_discard(open_jar);
  open_jar = NULL;
  open_jar_path.clear();
}

// @returns the problem with the jar member `item` below the held folder, or null
static const char *check_member(const held_folder *root, const Expected &item) {
  zip_t *jar = jar_at(root, item.path);
  if (!jar)
    return open_jar_problem;
  zip_int64_t index = zip_name_locate(jar, item.member.c_str(), 0);
  if (index < 0)
    return "missing";
  zip_stat_t info;
  if (zip_stat_index(jar, (zip_uint64_t)index, 0, &info) != 0 || info.size != item.size)
    return "different";
  zip_file_t *member = zip_fopen_index(jar, (zip_uint64_t)index, 0);
  if (!member)
    return "different";
  static unsigned char chunk[READ_CHUNK];
  uint32_t offset = 0;
  int same = 1;
  while (same && offset < item.size) {
    zip_int64_t got = zip_fread(member, chunk, sizeof chunk);
    same = got > 0 && (uint64_t)got <= item.size - offset &&
           memcmp(chunk, item.data + offset, (size_t)got) == 0;
    offset += got > 0 ? (uint32_t)got : 0;
  }
  zip_fclose(member);
  return same ? NULL : "different";
}

// @returns the problem with `item` in the held folder `root`, or null if there is none
static const char *check_place(const held_folder *root, const Expected &item) {
  switch (item.kind) {
  case INSTALL_WRITE_FILE:
    return check_file(root, item);
  case INSTALL_PUT_MEMBER:
    return check_member(root, item);
  case INSTALL_DELETE_FILE: {
    // Whatever stands at the name is there to be deleted.
    const char *problem;
    int fd = open_place(root, item.path, 0, &problem);
    if (fd >= 0)
      close(fd);
    return fd < 0 && strcmp(problem, "missing") == 0 ? NULL : "obsolete";
  }
  default:
    return NULL;
  }
}

int verify_folder(const char *root, FILE *out) {
  expected.clear();
  expected_at.clear();
  const InstallWatcher *watcher = state.install_watcher;
  state.install_watcher = &verify_watcher;
  state.install_index = 0;
  // The routing only tells what it would change; the folder is held as a
  // run holds it all the same.
  // It is the folder the release check read, or none.
  held_folder held;
  int result = hold_arduino_folder(root, checked_identity_for(root), &held);
  while (result == 0 && (result = install_steps(&held, 1.0)) == 0)
    ;
  if (result > 0 && measure_install_space(&held) == 0)
    log_install_room();
  state.install_watcher = watcher;
  if (result < 0) {
    release_arduino_folder(&held);
    payload_release(payload.count);
    return -1;
  }
  int problems = 0;
  for (const Expected &item : expected) {
    const char *problem = check_place(&held, item);
    if (!problem)
      continue;
    problems++;
    const char *tab = item.member.empty() ? "" : "\t";
    fprintf(out, "%s\t%s%s%s\n", problem, item.path.c_str(), tab, item.member.c_str());
    log_event("verify", "%s\t%s%s%s", problem, item.path.c_str(), tab, item.member.c_str());
  }
  close_jar();
  release_arduino_folder(&held);
  payload_release(payload.count); // the bytes compared, kept by the run
  log_event("verify", "checked\t%d\tproblems\t%d", (int)expected.size(), problems);
  return problems;
}
