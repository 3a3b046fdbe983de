// The Arduino folder changed under a run as root by an unprivileged user
// who owns it and its parent: the install watcher pauses the run after a
// chosen file is written, and the attacker ("nobody") renames, links or
// plants there. The run either finishes in the folder it took or stops at
// an entry with its message; nothing outside changes.

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/release_locations.h"
#include "tests/support/temp_dir.h"

static const char BASE[] = "processing/app/Base.class";
static const JarMembers PDE_BEFORE = {{BASE, "old Base"}};
static const char TOOL[] = "hardware/tools/diskforge.exe";
static const char BOARDS[] = "hardware/pellix/avr/boards.txt";
static const char CLASS_ENTRY[] = "1.6.7/WINDOWS/pde.jar/processing/app/Base.class";

// The attack, run as "nobody" once the run has written the file `after`
// (below the root), or before the run when `after` is "".
static std::string attack_after;
static std::function<int()> attack;
static int attack_status; // the attacker's exit status; -2 until it ran

static void on_change(const InstallChange *change) {
  if (attack_status != -2 || change->kind != INSTALL_WRITE_FILE ||
      std::string(change->folder) + change->name != attack_after)
    return;
  attack_status = run_unprivileged(attack);
}

static const InstallWatcher attack_watcher = {0, on_change, NULL};

// How a run ended, as the parent sees it.
struct RunEnd {
  int result;        // the last result of install_steps
  std::string stop;  // the entry it stopped at, "" after a complete run
  std::string error; // last_error when it stopped
};

struct AttackCase {
  const char *what;
  const char *after;   // the attack comes after this file is written; "" before the run
  bool checked;        // the run holds the folder as checked before the attack
  bool hide_proc;      // /proc is not mounted for the run
  const char *stop;    // the entry the run stops at, "" when it completes
  const char *message; // its message, below the root's text
  const char *folder;  // the folder the run installs into, below home/
};

class HeldFolderTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    snprintf(state.version_prefix, sizeof state.version_prefix, "1.6.7");
    state.version_prefix_len = 5;
    payload_set({{"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6},
                 {"diskforge.exe", "tool"},
                 {"1.6.7/boards.txt", "boards"},
                 {CLASS_ENTRY, "new Base"},
                 {"examples/Pellix/A/A.pde", "example"},
                 {"pellixkit.txt", "1.27"}});
  }

  // Makes the user's folder and root's files outside it.
  void make_folders() {
    // The user's folder, and root's own files outside it in the same shape.
    make_dirs(path("home/arduino/hardware/tools/"));
    make_dirs(path("home/arduino/hardware/pellix/avr/"));
    make_dirs(path("home/arduino/lib/"));
    ASSERT_EQ(make_jar(path("home/arduino/lib/pde.jar"), PDE_BEFORE), 0);
    give_to_nobody(path("home/"));
    write_file(std::string("outside/") + TOOL, "root's tool");
    write_file(std::string("outside/") + BOARDS, "root's boards");
    make_dirs(path("outside/lib/"));
    ASSERT_EQ(make_jar(path("outside/lib/pde.jar"), {{BASE, "root's secret Base"}}), 0);
    chmod(path("outside/lib/pde.jar").c_str(), 0600);
  }

  void TearDown() override {
    state.install_watcher = NULL;
    TempDirTest::TearDown();
  }

  // @returns the run's end, run here, or in a child process that sees no
  // /proc when `hide_proc` (result -3 when that cannot be arranged), which
  // reports attack_status too
  RunEnd run(bool hide_proc) {
    if (!hide_proc)
      return run_here();
    std::string report = path("report");
    fflush(NULL);
    pid_t child = fork();
    if (child == 0) {
      // A mount namespace of its own, with an empty /proc over the real one.
      if (unshare(CLONE_NEWNS) != 0 || mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0 ||
          mount("none", "/proc", "tmpfs", 0, NULL) != 0 || access("/proc/self/fd", F_OK) == 0)
        _exit(3);
      RunEnd end = run_here();
      std::ofstream(report) << attack_status << " " << end.result << "\n"
                            << end.stop << "\n"
                            << end.error;
      _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      return {-3, "", ""};
    std::ifstream in(report);
    RunEnd end;
    in >> attack_status >> end.result;
    in.ignore();
    std::getline(in, end.stop);
    std::stringstream rest;
    rest << in.rdbuf();
    end.error = rest.str();
    return end;
  }

  RunEnd run_here() {
    std::string root = path("home/arduino/");
    state.install_watcher = &attack_watcher;
    if (attack_after.empty())
      attack_status = run_unprivileged(attack);
    state.install_index = 0;
    // Held as Install holds it: as the folder that was checked, if one was.
    held_folder folder;
    int result = hold_arduino_folder(root.c_str(), checked_identity_for(root.c_str()), &folder);
    while (result == 0 && (result = install_steps(&folder, 0)) == 0) {
    }
    release_arduino_folder(&folder);
    state.install_watcher = NULL;
    return {result, result < 0 ? payload.names[state.install_index] : "",
            result < 0 ? get_last_error() : ""};
  }
};

TEST_F(HeldFolderTest, AttackDuringARunNeverReachesOutside) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  if (geteuid() != 0)
    GTEST_SKIP() << "the run is root's and the attacker another user: needs root";
  const std::string home = path("home/");
  const std::string arduino = home + "arduino";
  const std::string outside = path("outside");
  const std::string moved = home + "moved";
  auto swap_folder = [=] {
    return rename(arduino.c_str(), moved.c_str()) || symlink(outside.c_str(), arduino.c_str());
  };
  const std::map<std::string, std::function<int()>> attacks = {
      {"folder", swap_folder},
      {"lib",
       [=] {
         return rename((arduino + "/lib").c_str(), (arduino + "/lib.old").c_str()) ||
                symlink((outside + "/lib").c_str(), (arduino + "/lib").c_str());
       }},
      {"jar",
       [=] {
         std::string jar = arduino + "/lib/pde.jar";
         return rename(jar.c_str(), (jar + ".old").c_str()) ||
                symlink((outside + "/lib/pde.jar").c_str(), jar.c_str());
       }},
      {"fifo", [=] { return mkfifo((arduino + "/" + BOARDS).c_str(), 0666); }},
  };
  const std::string link = "\" is a link.  The installer does not follow links inside the "
                           "Arduino folder.";
  const struct {
    AttackCase c;
    const char *attack;
  } cases[] = {
      {{"the folder renamed and a link put in its place after the first file", TOOL, false, false,
        "", "", "moved/"},
       "folder"},
      {{"the same, with no /proc", TOOL, false, true, "", "", "moved/"}, "folder"},
      {{"the folder replaced after it was checked", "", true, false, "locations.txt",
        "\"ROOT\" is no longer the folder that was checked: it was moved or replaced since.  "
        "Nothing was installed; choose the folder again.",
        "moved/"},
       "folder"},
      {{"lib swapped for a link before its jar, with no /proc", BOARDS, false, true, CLASS_ENTRY,
        "\"lib", "arduino/"},
       "lib"},
      {{"the jar swapped for a link to root's jar between the check and the patch", BOARDS, false,
        false, CLASS_ENTRY, "\"lib/pde.jar", "arduino/"},
       "jar"},
      {{"a FIFO at a file's name during the run", TOOL, false, false, "1.6.7/boards.txt",
        "\"hardware/pellix/avr/boards.txt\" is a FIFO, device or socket.  The installer writes "
        "only into plain files.",
        "arduino/"},
       "fifo"},
      {{"a FIFO at a file's name before the run", "", false, false, "1.6.7/WINDOWS/locations.txt",
        "\"hardware/pellix/avr/boards.txt\" is a FIFO, device or socket.  The installer writes "
        "only into plain files. Nothing was installed.",
        "arduino/"},
       "fifo"},
  };
  for (const auto &entry : cases) {
    const AttackCase &c = entry.c;
    SCOPED_TRACE(c.what);
    make_folders();
    if (c.checked) {
      snprintf(state.checked_dir, sizeof state.checked_dir, "%s", (arduino + "/").c_str());
      ASSERT_EQ(held_folder_identity(held(state.checked_dir), &state.checked_identity), 0);
      release_held();
    }
    const std::map<std::string, std::string> outside_before = tree_files(outside + "/");
    attack_after = c.after;
    attack = attacks.at(entry.attack);
    attack_status = -2;

    RunEnd end = run(c.hide_proc);
    ASSERT_NE(end.result, -3) << "no mount namespace without /proc could be made";
    EXPECT_EQ(attack_status, 0) << "the attack was made";
    EXPECT_EQ(tree_files(outside + "/"), outside_before) << "nothing outside changed";
    std::string installed = home + c.folder;
    if (!c.stop[0]) {
      EXPECT_EQ(end.result, 1) << end.error;
      EXPECT_EQ(read_file(std::string("home/") + c.folder + BOARDS), "boards");
      EXPECT_EQ(jar_members(installed + "lib/pde.jar"), JarMembers({{BASE, "new Base"}}));
      EXPECT_EQ(read_file(std::string("home/") + c.folder + "lib/pellixkit.txt"), "1.27");
    } else {
      EXPECT_EQ(end.result, -1);
      EXPECT_TRUE(end.stop.size() >= strlen(c.stop) &&
                  end.stop.compare(end.stop.size() - strlen(c.stop), std::string::npos, c.stop) ==
                      0)
          << end.stop;
      std::string message = c.message;
      if (message == "\"lib" || message == "\"lib/pde.jar")
        message += link;
      size_t root = message.find("ROOT");
      if (root != std::string::npos)
        message.replace(root, 4, arduino + "/");
      EXPECT_EQ(end.error, message);
      EXPECT_EQ(read_file(std::string("home/") + c.folder + "lib/pellixkit.txt"), "<missing>");
    }
    release_held();
    remove_tree(home);
    remove_tree(outside + "/");
    memset(state.checked_dir, 0, sizeof state.checked_dir);
  }
}

// The folder's owner sets bits on a jar and on a file that root's
// rewrites must not pass on and gives both another name, and a killed
// run's new files (root's, of the run's own naming) lie beside them with
// names of the same look that are not ours.
TEST_F(HeldFolderTest, ReplacedFilesPassOnNoRightsKeepOtherNamesAndLeftoversGo) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  if (geteuid() != 0)
    GTEST_SKIP() << "the run is root's and the files another user's: needs root";
  make_folders();
  const std::string outside_jar = path("outside/lib/pde.jar");
  const std::string suffix = ".pellixkit-new-0123456789abcdef";
  const std::string not_ours = ".pellixkit-new-fedcba9876543210";
  const struct {
    const char *file;    // below the Arduino folder
    const char *members; // the jar's member after the run, or "" for a file
    const char *content; // the file's bytes after the run
  } replaced[] = {
      {"lib/pde.jar", "new Base", ""},
      {TOOL, "", "tool"},
  };
  write_file(std::string("home/arduino/") + TOOL, "the user's old tool");
  give_to_nobody(path("home/"));
  for (const auto &r : replaced) {
    const std::string file = path("home/arduino/") + r.file;
    write_file(std::string("home/arduino/") + r.file + suffix, "a killed run's new file");
    ASSERT_EQ(run_unprivileged([&] {
                return chmod(file.c_str(), 06777) ||
                       make_link(outside_jar, file + not_ours, false) ||
                       make_link(file, file + ".backup", true);
              }),
              0);
  }
  const std::string jar_before = file_bytes(path("home/arduino/lib/pde.jar"));
  struct stat before;
  ASSERT_EQ(stat(path("home/arduino/lib/pde.jar").c_str(), &before), 0);
  const std::map<std::string, std::string> outside_before = tree_files(path("outside/"));
  mode_t mask = umask(022);
  attack_after = "";
  attack = [] { return 0; };
  attack_status = -2;
  RunEnd end = run(false);
  umask(mask);
  EXPECT_EQ(end.result, 1) << end.error;
  EXPECT_EQ(tree_files(path("outside/")), outside_before);
  for (const auto &r : replaced) {
    SCOPED_TRACE(r.file);
    const std::string file = path("home/arduino/") + r.file;
    if (r.members[0])
      EXPECT_EQ(jar_members(file), JarMembers({{BASE, r.members}}));
    else
      EXPECT_EQ(file_bytes(file), r.content);
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0755u) << "no set-ID, sticky, group or other write";
    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner kept";
    EXPECT_EQ(after.st_gid, before.st_gid) << "the group kept";
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(file_bytes(file + suffix), "") << "the leftover is gone";
    struct stat info;
    EXPECT_EQ(lstat((file + not_ours).c_str(), &info), 0) << "a link of that name is not ours";
  }
  EXPECT_EQ(jar_members(path("home/arduino/lib/pde.jar.backup")), PDE_BEFORE)
      << "the jar's other name keeps its content";
  EXPECT_EQ(file_bytes(path("home/arduino/") + TOOL + ".backup"), "the user's old tool")
      << "the file's other name keeps its content";
}
