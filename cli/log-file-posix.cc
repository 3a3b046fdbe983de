// log-file-posix.cc -- the --log file opened with O_NOFOLLOW and O_NONBLOCK, checked, then emptied

#include "cli/log_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install/last_error.h"

// Opens without emptying, checks the descriptor itself, and truncates only after that, so a
// refused file keeps its content.
FILE *create_log_file(const char *path) {
  // With O_NONBLOCK, a FIFO that has no reader fails here with ENXIO instead of waiting for one; a
  // FIFO with a reader opens and is refused by S_ISREG below.
  int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP)
      set_error("The log file \"%s\" is a link, which the installer does not follow.", path);
    else if (errno == ENXIO)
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
    // fdopen takes over fd only when it succeeds, so here it still has to be closed.
    close(fd);
    set_error("Unable to write the log file \"%s\".", path);
  }
  return file;
}
