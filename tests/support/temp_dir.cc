// temp_dir.cc -- per-test installer state, temporary folders, unprivileged runs

#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <FL/Fl_Text_Buffer.H>

#include "core/installer_state.h"

void reset_installer_state(void) {
  state = InstallerState();
}

std::string detection_log_text(void) {
  char *text = state.detection_log->text();
  std::string copy = text;
  free(text);
  return copy;
}

std::string make_temp_dir(const std::string &prefix) {
  const char *parent = getenv("TMPDIR");
  std::string templ =
      std::string(parent && parent[0] == '/' ? parent : "/tmp") + "/" + prefix + "XXXXXX";
  if (!mkdtemp(&templ[0]))
    return "";
  return templ + "/";
}

void TempDirTest::SetUp() {
  reset_installer_state();
  const char *tmpdir = getenv("TMPDIR");
  had_tmpdir_ = tmpdir != nullptr;
  saved_tmpdir_ = tmpdir ? tmpdir : "";
  dir_ = make_temp_dir("pellixkit-test-");
  ASSERT_NE(dir_, "");
  chmod(dir_.c_str(), 0755);
}

void TempDirTest::TearDown() {
  // Tests point TMPDIR into their folder; the next test starts from the suite's.
  if (had_tmpdir_)
    setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
  else
    unsetenv("TMPDIR");
  if (!dir_.empty())
    remove_tree(dir_);
}

void TempDirTest::write_file(const std::string &rel, const std::string &content) const {
  std::string full = dir_ + rel;
  make_dirs(full.substr(0, full.rfind('/') + 1));
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempDirTest::read_file(const std::string &rel) const {
  std::ifstream in(dir_ + rel, std::ios::binary);
  if (!in)
    return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void make_dirs(const std::string &path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  mkdir(path.c_str(), 0755);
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

void remove_tree(const std::string &path) {
  nftw(path.c_str(), unlock_one, 16, FTW_PHYS);
  nftw(path.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

static int chown_one(const char *path, const struct stat *, int, struct FTW *) {
  struct passwd *nobody = getpwnam("nobody");
  if (nobody)
    lchown(path, nobody->pw_uid, nobody->pw_gid);
  return 0;
}

void give_to_nobody(const std::string &path) {
  nftw(path.c_str(), chown_one, 16, FTW_PHYS);
}

int run_unprivileged(const std::function<int()> &body) {
  fflush(NULL);
  pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (geteuid() == 0) {
      struct passwd *nobody = getpwnam("nobody");
      if (!nobody || setgroups(0, NULL) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0)
        _exit(125);
    }
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}
