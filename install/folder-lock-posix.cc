// folder-lock-posix.cc -- the Arduino folder's install lock, flock on the folder itself

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/installer_state.h"
#include "install/folder_lock.h"

static int lock_fd = -1; // the open Arduino folder while the lock is held

int lock_arduino_folder(const char *root) {
  unlock_arduino_folder();
  // The folder's own descriptor: the lock needs no file that could be left
  // behind or planted as a link, and any spelling of the folder meets it.
  int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? folder_lock_refused(root) : 0;
  }
  lock_fd = fd;
  return 0;
}

void unlock_arduino_folder(void) {
  if (lock_fd < 0)
    return;
  close(lock_fd);
  lock_fd = -1;
}
