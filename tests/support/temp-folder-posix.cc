// temp-folder-posix.cc -- temporary folders, their removal and unprivileged runs on POSIX systems

#include "tests/support/temp_dir.h"

#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Makes and deletes temporary folders and runs test code without root rights. New folders go below
// TMPDIR if that is an absolute path, else below /tmp; an empty result means failure.
std::string make_temp_folder(const std::string &prefix) {
  const char *parent = getenv("TMPDIR");
  std::string templ =
      std::string(parent && parent[0] == '/' ? parent : "/tmp") + "/" + prefix + "XXXXXX";
  if (!mkdtemp(&templ[0]))
    return "";
  // mkdtemp gives access to the owner only; 0755 lets other users such as nobody enter.
  chmod(templ.c_str(), 0755);
  return templ + "/";
}

void set_environment(const char *name, const char *value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

static int remove_one(const char *path, const struct stat *, int, struct FTW *) {
  chmod(path, 0700);
  return remove(path) == 0 ? 0 : 0;
}

static int unlock_one(const char *path, const struct stat *st, int flag, struct FTW *) {
  if (flag == FTW_D || flag == FTW_DNR)
    chmod(path, 0700);
  else if (!S_ISLNK(st->st_mode))
    chmod(path, 0600);
  return 0;
}

// The first pass restores the owner's access, because entries of a write-protected folder cannot
// be removed. The second deletes contents before their folder.
void remove_tree(const std::string &path) {
  nftw(path.c_str(), unlock_one, 16, FTW_PHYS);
  nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

static int chown_one(const char *path, const struct stat *, int, struct FTW *) {
  struct passwd *nobody = getpwnam("nobody");
  // The walk stops at a file that cannot be given away.
  if (nobody && lchown(path, nobody->pw_uid, nobody->pw_gid) != 0)
    return -1;
  return 0;
}

void give_to_nobody(const std::string &path) {
  nftw(path.c_str(), chown_one, 16, FTW_PHYS);
}

int run_unprivileged(const std::function<int()> &body) {
  // Pending output would otherwise be copied into the child and could be written twice.
  fflush(NULL);
  pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (geteuid() == 0) {
      struct passwd *nobody = getpwnam("nobody");
      // The user ID changes last, since the groups can no longer be changed without root.
      if (!nobody || setgroups(0, NULL) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0)
        _exit(125);
    }
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  // Only the low eight bits survive: a body returning -1 gives 255 here.
  return WEXITSTATUS(status);
}
