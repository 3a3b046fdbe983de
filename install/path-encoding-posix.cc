// path-encoding-posix.cc -- file names are bytes here, so every path reads as it is meant

#include "install/path_encoding.h"

int path_encoding_usable(const char *) {
  return 1;
}
