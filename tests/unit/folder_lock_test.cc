// The Arduino folder's install lock between real processes: refused while
// another process holds it, free again when that process unlocks or dies,
// and out of reach of a user who may only read the folder.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "tests/support/temp_dir.h"

// A child process that takes the lock of one folder and keeps it until it
// is killed; unprivileged when asked, so file modes apply.
class LockHolder {
public:
  // @returns 1 if the child holds the lock, else 0
  int start(const std::string &root, bool unprivileged) {
    int ready[2];
    if (pipe(ready) != 0)
      return 0;
    fflush(NULL);
    child_ = fork();
    if (child_ == 0) {
      // A group of its own, so that killing it also ends an unprivileged child.
      setpgid(0, 0);
      close(ready[0]);
      auto hold = [&]() {
        char taken = lock_arduino_folder(held(root)) == 0 ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1)
          return 1;
        for (;;)
          pause();
      };
      _exit(unprivileged ? run_unprivileged(hold) : hold());
    }
    close(ready[1]);
    char taken = 'n';
    if (read(ready[0], &taken, 1) != 1)
      taken = 'n';
    close(ready[0]);
    return taken == 'y';
  }
  // Ends the child as a crash would: it never unlocks.
  void kill_child() {
    if (child_ <= 0)
      return;
    kill(-child_, SIGKILL);
    waitpid(child_, NULL, 0);
    child_ = -1;
  }
  ~LockHolder() { kill_child(); }
  // @returns the child's process ID
  pid_t pid() const { return child_; }

private:
  pid_t child_ = -1;
};

// @returns the names in folder `path` but "." and "..", sorted, one space between
static std::string entry_names(const std::string &path) {
  std::set<std::string> names;
  DIR *folder = opendir(path.c_str());
  for (dirent *entry; folder && (entry = readdir(folder));)
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.insert(entry->d_name);
  if (folder)
    closedir(folder);
  std::string joined;
  for (const std::string &name : names)
    joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

class FolderLockTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    make_dirs(path("lib"));
  }
  void TearDown() override {
    unlock_arduino_folder();
    TempDirTest::TearDown();
  }
  // Holds the folder `root` as a run does, then takes its lock.
  // @returns what lock_arduino_folder returns, -2 if the folder is not held
  int lock(const std::string &root) {
    const held_folder *folder = held(root);
    if (folder->handle == -1)
      return -2;
    return lock_arduino_folder(folder);
  }
  std::string refusal() const {
    return "Another installation into \"" + dir() +
           "\" is running.  Wait for it to finish, then try again.";
  }
};

TEST_F(FolderLockTest, AnotherProcessIsRefusedUntilItDies) {
  LockHolder holder;
  ASSERT_EQ(holder.start(dir(), false), 1);
  EXPECT_EQ(lock(dir()), -1);
  EXPECT_EQ(get_last_error(), refusal() + "  The lock is held by process " +
                                  std::to_string(holder.pid()) + " of user " +
                                  getpwuid(geteuid())->pw_name + ".");
  holder.kill_child();
  EXPECT_EQ(lock(dir()), 0);
}

TEST_F(FolderLockTest, UnlockLetsTheNextInstallerIn) {
  ASSERT_EQ(lock(dir()), 0);
  LockHolder refused;
  EXPECT_EQ(refused.start(dir(), false), 0);
  refused.kill_child();
  unlock_arduino_folder();
  LockHolder next;
  EXPECT_EQ(next.start(dir(), false), 1);
}

TEST_F(FolderLockTest, AnotherFolderIsNotLocked) {
  make_dirs(path("other/lib"));
  LockHolder holder;
  ASSERT_EQ(holder.start(path("other/"), false), 1);
  EXPECT_EQ(lock(dir()), 0);
}

TEST_F(FolderLockTest, AnotherSpellingOfTheFolderIsLocked) {
  make_dirs(path("arduino/lib"));
  ASSERT_EQ(symlink("arduino", path("link").c_str()), 0);
  LockHolder holder;
  ASSERT_EQ(holder.start(path("link/"), false), 1);
  EXPECT_EQ(lock(path("arduino/lib/../")), -1);
}

// A user who may only read the folder cannot make installs refuse: their
// process gets no hold on the lock that root's run takes.
TEST_F(FolderLockTest, UserWhoMayOnlyReadTheFolderCannotMakeAnInstallRefuse) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  if (geteuid() != 0)
    GTEST_SKIP() << "the reader must be another user than the installer: needs root";
  // Made by root: the unprivileged process can only read it.
  chmod(dir().c_str(), 0755);
  LockHolder reader;
  reader.start(dir(), true);
  EXPECT_EQ(lock(dir()), 0) << get_last_error();
  // Nor can the reader hold the lock file while root's run has it.
  struct stat info;
  ASSERT_EQ(stat(path(".pellixkit-install.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(run_unprivileged([&] {
              return open(path(".pellixkit-install.lock").c_str(), O_RDONLY) < 0 ? 0 : 1;
            }),
            0);
}

// Someone who may write the folder put something at the lock file's name:
// the lock is refused, with nothing followed, waited on or changed.
TEST_F(FolderLockTest, LockFileThatIsNoPlainFileOfItsOwnIsRefused) {
  const std::string lock_file = path(".pellixkit-install.lock");
  const std::string refused = "The install lock of \"" + dir() +
                              "\" could not be taken: \".pellixkit-install.lock\" is not a "
                              "plain file of its own.  Nothing was installed.";
  const struct {
    const char *what;
    std::function<int()> plant;
  } cases[] = {
      {"a link", [&] { return symlink(path("target").c_str(), lock_file.c_str()); }},
      {"a FIFO", [&] { return mkfifo(lock_file.c_str(), 0666); }},
      {"a file with another name", [&] { return link(path("target").c_str(), lock_file.c_str()); }},
      {"a folder", [&] { return mkdir(lock_file.c_str(), 0777); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write_file("target", "root's");
    chmod(path("target").c_str(), 0600);
    ASSERT_EQ(c.plant(), 0);
    EXPECT_EQ(lock(dir()), -1);
    EXPECT_EQ(get_last_error(), refused);
    EXPECT_EQ(read_file("target"), "root's");
    unlock_arduino_folder();
    remove_tree(lock_file);
    unlink(lock_file.c_str());
  }
}

TEST_F(FolderLockTest, LockLeavesNothingInTheFolder) {
  LockHolder holder;
  ASSERT_EQ(holder.start(dir(), false), 1);
  ASSERT_EQ(lock(dir()), -1);
  // A crash leaves the lock file; the next run takes it and removes it.
  holder.kill_child();
  ASSERT_EQ(lock(dir()), 0);
  unlock_arduino_folder();
  EXPECT_EQ(entry_names(dir()), "lib");
  EXPECT_EQ(entry_names(path("lib")), "");
}

TEST_F(FolderLockTest, FolderNotHeldIsRefused) {
  EXPECT_EQ(lock_arduino_folder(held(path("missing/"))), -1);
  EXPECT_EQ(get_last_error(), "The install lock of \"" + path("missing/") +
                                  "\" could not be taken: the folder is not held.");
  EXPECT_EQ(access(path("missing").c_str(), F_OK), -1);
}
