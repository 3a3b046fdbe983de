// file-users-posix.cc -- no file is held against a change here: nobody to name

#include "install/file_users.h"

int file_user_name(const char *, char *, size_t) {
  return 0;
}
