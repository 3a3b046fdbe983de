// temp_dir.h -- test fixtures: a fresh installer state and temporary folder per test

#ifndef PELLIXKIT_TESTS_SUPPORT_TEMP_DIR_H
#define PELLIXKIT_TESTS_SUPPORT_TEMP_DIR_H

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

// Each test gets a zeroed InstallerState and its own empty folder in the
// temporary folder, removed afterwards, and TMPDIR as it found it when it
// ends. dir() ends with "/", as the installer's folder texts do.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  const std::string &dir() const { return dir_; }
  // dir() + rel
  std::string path(const std::string &rel) const { return dir_ + rel; }
  // Writes `content` to dir() + rel, creating its folders.
  void write_file(const std::string &rel, const std::string &content) const;
  // @returns the bytes of dir() + rel, or "<missing>" when it cannot be read
  std::string read_file(const std::string &rel) const;

private:
  std::string dir_;
  std::string saved_tmpdir_; // TMPDIR when the test began
  bool had_tmpdir_ = false;  // TMPDIR was set then
};

struct held_folder;

// Holds the folder `root` as a run does (hold_arduino_folder, with no
// check), until the test ends, release_held, or a call for another root.
// @returns the held folder; its handle is -1 when it could not be held
// (reason in last_error)
const held_folder *held(const std::string &root);

// Lets the folder taken by held() go, so that the next call holds afresh.
void release_held(void);

// @returns the text of the detection log, which must exist
std::string detection_log_text(void);

// Zeroes the installer state, keeping nothing from an earlier test.
void reset_installer_state(void);

// Makes a fresh, empty folder that others may read, named `prefix` and a
// unique tail, in the temporary folder (on POSIX systems TMPDIR, else /tmp).
// @returns its path ending with "/", or "" if none could be made
std::string make_temp_folder(const std::string &prefix);

// Sets the environment variable `name` to `value`, or removes it when
// `value` is null.
void set_environment(const char *name, const char *value);

// Creates the folders of `path` (like mkdir -p).
void make_dirs(const std::string &path);

// Removes `path` and everything below it.
void remove_tree(const std::string &path);

// Makes `link` another name of the file `target` when `hard`, else a
// symbolic link to `target` (which need not exist).
// @returns 0 if made, -1 if not
int make_link(const std::string &target, const std::string &link, bool hard);

// @returns what is below the folder `path`: each file's path below it with
// its bytes, each folder's path ending with "/" with no bytes, and each
// symbolic link's path with "-> " and its target
std::map<std::string, std::string> tree_files(const std::string &path);

// Kept apart from the fixture payload, whose object defines `payload`, so
// that tests over a generated table can use it too.
// @returns the bytes of the file at `path`, "" when it cannot be read
std::string file_bytes(const std::string &path);

// Runs `body` in a child process that has dropped root for the user
// "nobody", so that file modes apply even when the tests run as root.
// Windows has no such user and no fork: there it runs nothing.
// @returns the child's exit status (the value `body` returns), or -1
int run_unprivileged(const std::function<int()> &body);

// Skips the running test where run_unprivileged cannot run anything.
#ifdef _WIN32
#define SKIP_WITHOUT_UNPRIVILEGED_RUNS()                                                           \
  GTEST_SKIP() << "Windows has no unprivileged user to run as"
#else
#define SKIP_WITHOUT_UNPRIVILEGED_RUNS()
#endif

// Makes `path` and everything below it owned by "nobody", so that an
// unprivileged child may write there.
void give_to_nobody(const std::string &path);

#endif
