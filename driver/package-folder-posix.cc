// package-folder-posix.cc -- the driver package's private folder, mkdtemp and O_EXCL

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "driver/package_folder.h"
#include "driver/setup_api.h"
#include "install/last_error.h"

// Files the package can hold; the payload carries an INF and its catalog.
#define MAX_PACKAGE_FILES 512

static char package_folder[1024];           // the folder made, "" while none is
static int folder_fd = -1;                  // the folder, open while it exists
static char *file_names[MAX_PACKAGE_FILES]; // names of the files made in it
static int file_fds[MAX_PACKAGE_FILES];     // each file, open until removed
static int file_count;                      // files made

int make_package_folder(char *folder, size_t size) {
  remove_package_folder();
  char parent[1024];
  DWORD length = GetTempPathA(sizeof parent, parent);
  int n = snprintf(package_folder, sizeof package_folder, "%spellixkit-driver-XXXXXX", parent);
  // mkdtemp makes the folder new, mode 0700, under an unpredictable name.
  if (length == 0 || length >= sizeof parent || n < 0 || (size_t)n + 2 > size ||
      (size_t)n + 2 > sizeof package_folder || !mkdtemp(package_folder)) {
    package_folder[0] = 0;
    set_error("No temporary folder is available for the driver package.");
    return -1;
  }
  folder_fd = open(package_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  strcat(package_folder, "/");
  snprintf(folder, size, "%s", package_folder);
  return 0;
}

int write_package_file(const char *name, const unsigned char *data, size_t size) {
  if (folder_fd < 0 || file_count == MAX_PACKAGE_FILES || strchr(name, '/')) {
    set_error("Unable to create the driver file \"%s%s\".", package_folder, name);
    return -1;
  }
  int fd = openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  char *kept = fd >= 0 ? strdup(name) : NULL;
  if (!kept) {
    set_error("Unable to create the driver file \"%s%s\": %s.", package_folder, name,
              strerror(errno));
    if (fd >= 0)
      close(fd);
    return -1;
  }
  file_names[file_count] = kept;
  file_fds[file_count++] = fd;
  for (size_t done = 0; done < size;) {
    ssize_t written = write(fd, data + done, size - done);
    if (written <= 0) {
      set_error("Error after writing to file \"%s%s\".", package_folder, name);
      return -1;
    }
    done += (size_t)written;
  }
  return 0;
}

void remove_package_folder(void) {
  for (int i = 0; i < file_count; i++) {
    close(file_fds[i]);
    unlinkat(folder_fd, file_names[i], 0);
    free(file_names[i]);
  }
  file_count = 0;
  if (folder_fd >= 0)
    close(folder_fd);
  folder_fd = -1;
  if (package_folder[0])
    rmdir(package_folder);
  package_folder[0] = 0;
}
