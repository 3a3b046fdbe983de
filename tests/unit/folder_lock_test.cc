// The Arduino folder's install lock between real processes: refused while
// another process holds it, free again when that process unlocks or dies.

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "core/installer_state.h"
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
        char taken = lock_arduino_folder(root.c_str()) == 0 ? 'y' : 'n';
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
  std::string refusal() const {
    return "Another installation into \"" + dir() +
           "\" is running.  Wait for it to finish, then try again.";
  }
};

TEST_F(FolderLockTest, AnotherProcessIsRefusedUntilItDies) {
  LockHolder holder;
  ASSERT_EQ(holder.start(dir(), false), 1);
  EXPECT_EQ(lock_arduino_folder(dir().c_str()), -1);
  EXPECT_EQ(get_last_error(), refusal() + "  The lock is held by process " +
                                  std::to_string(holder.pid()) + " of user " +
                                  getpwuid(geteuid())->pw_name + ".");
  holder.kill_child();
  EXPECT_EQ(lock_arduino_folder(dir().c_str()), 0);
}

TEST_F(FolderLockTest, UnlockLetsTheNextInstallerIn) {
  ASSERT_EQ(lock_arduino_folder(dir().c_str()), 0);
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
  EXPECT_EQ(lock_arduino_folder(dir().c_str()), 0);
}

TEST_F(FolderLockTest, AnotherSpellingOfTheFolderIsLocked) {
  make_dirs(path("arduino/lib"));
  ASSERT_EQ(symlink("arduino", path("link").c_str()), 0);
  LockHolder holder;
  ASSERT_EQ(holder.start(path("link/"), false), 1);
  EXPECT_EQ(lock_arduino_folder(path("arduino/lib/../").c_str()), -1);
}

// A user who may only read the folder can hold its lock, and installs are
// refused while they do: the refusal names them, so that whoever installs
// can end that process.
TEST_F(FolderLockTest, FolderThatOnlyItsOwnerMayWriteStillLocksAndNamesItsHolder) {
  // Made by root: the unprivileged installer can only read it.
  chmod(dir().c_str(), 0755);
  LockHolder user;
  ASSERT_EQ(user.start(dir(), true), 1);
  EXPECT_EQ(lock_arduino_folder(dir().c_str()), -1);
  std::string refused = get_last_error();
  EXPECT_EQ(refused.compare(0, refusal().size(), refusal()), 0) << refused;
  EXPECT_TRUE(ends_with(refused.c_str(), " of user nobody.")) << refused;
}

TEST_F(FolderLockTest, LockLeavesNothingInTheFolder) {
  LockHolder holder;
  ASSERT_EQ(holder.start(dir(), false), 1);
  ASSERT_EQ(lock_arduino_folder(dir().c_str()), -1);
  holder.kill_child();
  ASSERT_EQ(lock_arduino_folder(dir().c_str()), 0);
  EXPECT_EQ(entry_names(dir()), "lib");
  EXPECT_EQ(entry_names(path("lib")), "");
}

TEST_F(FolderLockTest, MissingFolderIsTakenWithoutALock) {
  EXPECT_EQ(lock_arduino_folder(path("missing/").c_str()), 0);
  EXPECT_EQ(access(path("missing").c_str(), F_OK), -1);
}
