// log-file-posix.cc -- the --log file reached one folder at a time with O_NOFOLLOW, checked, then
// emptied
//
// Each folder of the log's path is opened with openat from the one before
// it (from "/" for an absolute path, from the current folder for a
// relative one), so no link is followed unawares on the way. A link is
// followed only where nobody but root and the running user could have put
// it: a link owned by one of them, in a folder that one of them owns and
// nobody else may write into (or whose sticky bit keeps others' hands off
// it). System links such as /var/run pass; a link in another user's
// folder, or one made by another user, is refused. Its target is walked by
// the same rule.

#include "cli/log_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "install/last_error.h"

// Links followed on the way at most, as the system's own limit.
enum { MAX_LINKS = 40 };

// @returns 1 if `uid` is root or the running user
static int trusted_owner(uid_t uid) {
  return uid == 0 || uid == geteuid();
}

// @returns 1 if nobody but root and the running user can change the names
// in the open folder `dir`
static int trusted_folder(int dir) {
  struct stat info;
  if (fstat(dir, &info) != 0 || !trusted_owner(info.st_uid))
    return 0;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

// The walk from the start to the log's folder.
struct log_walk {
  int dir;   // the folder reached so far
  int links; // links followed
};

static int walk_path(log_walk *walk, const std::string &path, const char *log);

// Steps from walk->dir into its folder `name`, following a link there only
// when trusted.
// @returns 0, or -1 (reason in last_error)
static int step_into(log_walk *walk, const std::string &name, const char *log) {
  int next = openat(walk->dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next >= 0) {
    close(walk->dir);
    walk->dir = next;
    return 0;
  }
  struct stat info;
  if (errno != ENOTDIR || fstatat(walk->dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(info.st_mode)) {
    set_error("Unable to write the log file \"%s\": its folder \"%s\" cannot be opened.", log,
              name.c_str());
    return -1;
  }
  char target[PATH_MAX];
  ssize_t length = readlinkat(walk->dir, name.c_str(), target, sizeof target - 1);
  if (!trusted_owner(info.st_uid) || !trusted_folder(walk->dir) || length <= 0 ||
      ++walk->links > MAX_LINKS) {
    set_error("The log file \"%s\" is reached through the link \"%s\", which another user could "
              "have made; the installer does not follow it.  Name the log's folder without it.",
              log, name.c_str());
    return -1;
  }
  target[length] = '\0';
  return walk_path(walk, target, log);
}

// Walks walk->dir along the folders of `path` (all of it), from "/" when
// it is absolute.
// @returns 0, or -1 (reason in last_error)
static int walk_path(log_walk *walk, const std::string &path, const char *log) {
  if (path[0] == '/') {
    int top = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
      set_error("Unable to write the log file \"%s\".", log);
      return -1;
    }
    close(walk->dir);
    walk->dir = top;
  }
  size_t start = 0;
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos)
      slash = path.size();
    std::string name = path.substr(start, slash - start);
    start = slash + 1;
    if (!name.empty() && name != "." && step_into(walk, name, log) != 0)
      return -1;
  }
  return 0;
}

FILE *create_log_file(const char *path) {
  std::string folder = path;
  size_t slash = folder.rfind('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  folder = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
  if (name.empty() || name == "." || name == "..") {
    set_error("The log file \"%s\" is not a plain file.", path);
    return NULL;
  }
  log_walk walk = {open(".", O_PATH | O_DIRECTORY | O_CLOEXEC), 0};
  if (walk.dir < 0 || (!folder.empty() && walk_path(&walk, folder, path) != 0)) {
    if (walk.dir >= 0)
      close(walk.dir);
    if (walk.dir < 0)
      set_error("Unable to write the log file \"%s\".", path);
    return NULL;
  }
  int fd = openat(walk.dir, name.c_str(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  int error = errno;
  close(walk.dir);
  if (fd < 0) {
    if (error == ELOOP)
      set_error("The log file \"%s\" is a link, which the installer does not follow.", path);
    else if (error == ENXIO)
      set_error("The log file \"%s\" is a FIFO, device or socket, not a plain file.", path);
    else
      set_error("Unable to write the log file \"%s\".", path);
    return NULL;
  }
  struct stat info;
  int plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!plain || info.st_nlink != 1) {
    close(fd);
    set_error(plain ? "The log file \"%s\" has more than one hard link, so the installer leaves it "
                      "alone."
                    : "The log file \"%s\" is not a plain file.",
              path);
    return NULL;
  }
  FILE *file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : NULL;
  if (!file) {
    close(fd);
    set_error("Unable to write the log file \"%s\".", path);
  }
  return file;
}
