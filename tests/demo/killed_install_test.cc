// An install of the demo payload killed while it rewrites a jar of a real
// release's size: the jar stays sound with each member old or new, and a
// second run completes the install.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl_Check_Browser.H>

#include <map>
#include <string>
#include <vector>

#include "arduino/detect_version.h"
#include "core/installer_state.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "payload/payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

static const char CLASSES[] = "1.0.6/WINDOWS/pde.jar/";
// The new jar is cut off here, well inside its 2.6 MB.
static const rlim_t KILL_AT_BYTES = 1 << 20;

// The first write past the size limit brings SIGXFSZ; dying by SIGKILL
// there ends the process as abruptly as a kill from outside, at a known
// point of the rewrite.
static void kill_self(int) {
  kill(getpid(), SIGKILL);
}

// @returns member name -> bytes of the jar at `path`
static std::map<std::string, std::string> member_map(const std::string &path) {
  JarMembers members = jar_members(path);
  return std::map<std::string, std::string>(members.begin(), members.end());
}

// @returns member name -> bytes of the demo payload's 1.0.6 class files
static std::map<std::string, std::string> class_files(void) {
  std::map<std::string, std::string> classes;
  for (int i = 0; i < payload.count; i++) {
    std::string name = payload.names[i];
    if (name.compare(0, sizeof CLASSES - 1, CLASSES) == 0 && payload_wait(i) == 0)
      classes[name.substr(sizeof CLASSES - 1)] =
          std::string((const char *)payload.data[i], payload.sizes[i]);
  }
  return classes;
}

// @returns the names in the folder `path` that begin with `prefix`
static std::vector<std::string> names_beginning(const std::string &path,
                                                const std::string &prefix) {
  std::vector<std::string> names;
  DIR *folder = opendir(path.c_str());
  while (struct dirent *item = folder ? readdir(folder) : NULL) {
    if (std::string(item->d_name).compare(0, prefix.size(), prefix) == 0)
      names.push_back(item->d_name);
  }
  if (folder)
    closedir(folder);
  return names;
}

// @returns the result of the last slice of a whole run over `root`
static int run_install(const std::string &root) {
  state.install_index = 0;
  int result;
  while ((result = install_steps(held(root), 0.01)) == 0) {
  }
  return result;
}

class KilledInstallTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    arduino_ = path("arduino-1.0.6/");
    std::string source = PELLIXKIT_SOURCE_DIR;
    std::string make = "python3 '" + source + "/tools/make_sample_arduino.py' --real-size-jars '" +
                       source + "/payload/demo' 1.0.6 '" + arduino_ + "' >/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);
    payload_open();
    ASSERT_EQ(detect_arduino_version(arduino_.c_str()), 1);
    state.library_browser = new Fl_Check_Browser(0, 0, 10, 10); // no library ticked
  }
  void TearDown() override {
    delete state.library_browser;
    for (int i = 0; i < state.supported_version_count; i++)
      free(state.supported_versions[i]);
    TempDirTest::TearDown();
  }

  std::string arduino_;
};

TEST_F(KilledInstallTest, JarRewriteKilledLeavesASoundJarThatASecondRunCompletes) {
  std::string jar = arduino_ + "lib/pde.jar";
  const auto before = member_map(jar);
  const auto classes = class_files();
  ASSERT_FALSE(classes.empty());
  struct stat jar_info;
  ASSERT_EQ(stat(jar.c_str(), &jar_info), 0);
  ASSERT_GT((rlim_t)jar_info.st_size, 2 * KILL_AT_BYTES);

  fflush(NULL);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first slice writes the undo record, which holds the whole jar,
    // before it changes anything; the jar's rewrite comes later.
    state.install_index = 0;
    int first = install_steps(held(arduino_), 0);
    signal(SIGXFSZ, kill_self);
    struct rlimit limit = {KILL_AT_BYTES, KILL_AT_BYTES};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = first;
    while (result == 0)
      result = install_steps(held(arduino_), 0.01);
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  // Killed in the middle: the new jar stands cut off beside the old one,
  // which is whole, each member as it was or as the payload has it.
  std::vector<std::string> partial = names_beginning(arduino_ + "lib/", "pde.jar.");
  ASSERT_EQ(partial.size(), 1u);
  struct stat partial_info;
  ASSERT_EQ(stat((arduino_ + "lib/" + partial[0]).c_str(), &partial_info), 0);
  EXPECT_EQ((rlim_t)partial_info.st_size, KILL_AT_BYTES);
  EXPECT_TRUE(unzip_test_passes(jar));
  auto killed = member_map(jar);
  for (const auto &member : killed) {
    auto old = before.find(member.first);
    auto added = classes.find(member.first);
    EXPECT_TRUE((old != before.end() && member.second == old->second) ||
                (added != classes.end() && member.second == added->second))
        << member.first << " is neither old nor new";
  }
  EXPECT_EQ(read_file("arduino-1.0.6/lib/pellixkit.txt"), "<missing>");

  ASSERT_EQ(run_install(arduino_), 1) << get_last_error();
  EXPECT_TRUE(unzip_test_passes(jar));
  auto want = before;
  for (const auto &added : classes)
    want[added.first] = added.second;
  EXPECT_EQ(member_map(jar), want);
  EXPECT_EQ(read_file("arduino-1.0.6/lib/pellixkit.txt"), "1.27");
}
