// path-encoding-win32.cc -- the ...A file functions read paths in the active code page
//
// The programs' manifests ask for UTF-8 as that code page, which Windows 10
// 1903 and later grant. Older Windows keep the user's ANSI code page, where
// the bytes of a name beyond ASCII mean other characters than to FLTK and
// libzip: such a path is refused before anything is written, rather than
// half of an install going to one name and half to another.

#include "install/path_encoding.h"

#include <windows.h>

#include "install/last_error.h"

int path_encoding_usable(const char *path) {
  if (GetACP() == CP_UTF8)
    return 1;
  for (const char *c = path; *c; c++) {
    if ((unsigned char)*c >= 0x80) {
      set_error("This Windows cannot install into \"%s\": before Windows 10 version 1903 the "
                "installer handles only folder names of ASCII letters, digits and signs. Choose "
                "or make a folder whose path has only those.",
                path);
      return 0;
    }
  }
  return 1;
}
