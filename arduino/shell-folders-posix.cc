// shell-folders-posix.cc -- stand-ins for the Windows shell folders on POSIX systems

#include "arduino/shell_folders.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/environment.h"
#include "core/installer_state.h"
#include "install/file_writer.h"
#include "install/name_match.h"

enum {
  USER_DIRS_LINE_SIZE = 1024, // a line of user-dirs.dirs, cut to fit
  MAX_USER_DIRS_LINES = 1000, // the lines read of it
};

const char system_drive_root[] = "/";

struct ShellFolder {
  int csidl;
  const char *fixed_path;    // a fixed system folder, or null for a user folder
  const char *xdg_key;       // its user-dirs key
  const char *home_fallback; // below $HOME when user-dirs does not name it
};

static const ShellFolder shell_folders[] = {
    {CSIDL_PROGRAM_FILESX86, "/opt", NULL, NULL},
    {CSIDL_PROGRAM_FILES, "/usr/share", NULL, NULL},
    {CSIDL_PERSONAL, NULL, "XDG_DOCUMENTS_DIR", "/Documents"},
    {CSIDL_DESKTOPDIRECTORY, NULL, "XDG_DESKTOP_DIR", "/Desktop"},
};

// Parses one user-dirs line of the form KEY="$HOME/path" or KEY="/path",
// undoing backslash escapes, into `out` (260 bytes).
// @returns 1 if the line sets `key` and its path fits, else 0
static int parse_user_dir(const char *line, const char *key, const char *home, char *out) {
  line += strspn(line, " \t");
  const char *p = skip_prefix(line, key);
  if (!p)
    return 0;
  p += strspn(p, " \t");
  if (*p++ != '=')
    return 0;
  p += strspn(p, " \t");
  if (*p++ != '"')
    return 0;
  size_t used = 0;
  const char *rest = skip_prefix(p, "$HOME");
  if (rest && (*rest == '/' || *rest == '"')) {
    used = strlen(home);
    if (used >= PATH_BUFFER_SIZE)
      return 0;
    memcpy(out, home, used);
    p = rest;
  } else if (*p != '/') {
    return 0;
  }
  for (; *p && *p != '"' && *p != '\n'; p++) {
    if (*p == '\\' && p[1])
      p++;
    if (used + 1 >= PATH_BUFFER_SIZE)
      return 0;
    out[used++] = *p;
  }
  out[used] = '\0';
  return 1;
}

// Finds the last setting of `key` in $HOME/.config/user-dirs.dirs.
// @returns 1 if `out` holds its path, else 0
static int read_user_dir(const char *key, const char *home, char *out) {
  char path[PATH_BUFFER_SIZE];
  int len = snprintf(path, sizeof path, "%s/.config/user-dirs.dirs", home);
  if (len < 0 || (size_t)len >= sizeof path)
    return 0;
  // Read only as a plain file of its own, opened without waiting: a FIFO
  // or device there is no setting, and a link is not followed.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info;
  if (fd < 0)
    return 0;
  FILE *file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "r") : NULL;
  if (!file) {
    close(fd);
    return 0;
  }
  char line[USER_DIRS_LINE_SIZE];
  char candidate[PATH_BUFFER_SIZE];
  int found = 0;
  // A settings file is a few lines: a huge one is read no further.
  for (int lines = 0; lines < MAX_USER_DIRS_LINES && fgets(line, sizeof line, file); lines++) {
    if (parse_user_dir(line, key, home, candidate)) {
      memcpy(out, candidate, sizeof candidate);
      found = 1;
    }
  }
  fclose(file);
  return found;
}

// @returns 1 if `buffer` holds the path of `folder`, else 0
static int stand_in_path(const ShellFolder *folder, char *buffer) {
  if (folder->fixed_path) {
    const char *root = caller_variable("PELLIXKIT_TEST_SHELL_ROOT");
    int len = snprintf(buffer, PATH_BUFFER_SIZE, "%s%s", root ? root : "", folder->fixed_path);
    return len >= 0 && len < PATH_BUFFER_SIZE;
  }
  char home[PATH_BUFFER_SIZE];
  if (!home_folder(home, sizeof home))
    return 0;
  if (read_user_dir(folder->xdg_key, home, buffer))
    return 1;
  int len = snprintf(buffer, PATH_BUFFER_SIZE, "%s%s", home, folder->home_fallback);
  return len >= 0 && len < PATH_BUFFER_SIZE;
}

int shell_folder_path(int csidl, char *buffer) {
  for (const ShellFolder &folder : shell_folders) {
    if (folder.csidl != csidl)
      continue;
    // A user folder is given as named even when it does not exist: many
    // Linux homes have a Downloads folder but no Documents folder, and the
    // search forms Downloads from the Documents path. The search tests every
    // folder it uses.
    int needs_folder = folder.fixed_path != NULL;
    if (!stand_in_path(&folder, buffer) || (needs_folder && !dir_exists(buffer))) {
      buffer[0] = '\0';
      return 0;
    }
    // The shell gives folders without a trailing separator.
    for (size_t len = strlen(buffer); len > 1 && buffer[len - 1] == '/'; len--)
      buffer[len - 1] = '\0';
    return 1;
  }
  buffer[0] = '\0';
  return 0;
}
