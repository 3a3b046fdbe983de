// portable.h -- the few file calls that Windows and POSIX systems spell differently

#ifndef PELLIXKIT_CORE_PORTABLE_H
#define PELLIXKIT_CORE_PORTABLE_H

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32

#include <direct.h>
#include <io.h>

// Windows has no FIFO that could stall an open; its descriptors are text
// mode and inherited unless told otherwise.
#define OPEN_READ_FLAGS (O_RDONLY | O_BINARY | O_NOINHERIT)

// Creates the one folder `path`. @returns 0 if made, -1 if not
inline int make_one_dir(const char *path) {
  return _mkdir(path);
}

#else

#include <unistd.h>

// A FIFO must not stall the open, and no child process inherits it.
#define OPEN_READ_FLAGS (O_RDONLY | O_NONBLOCK | O_CLOEXEC)

// Creates the one folder `path`. @returns 0 if made, -1 if not
inline int make_one_dir(const char *path) {
  return mkdir(path, 0777);
}

#endif

#endif
