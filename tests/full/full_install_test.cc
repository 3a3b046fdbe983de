// Whole installs over a payload of the shipped shape (tools/make_full_payload.py
// with small content) into sample Arduino folders: files written, jar members
// patched, jars still valid, with all libraries ticked and with none.

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>

#include "app/png_image.h"
#include "arduino/detect_version.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "install/undo_record.h"
#include "install/write_paths.h"
#include "libraries/library_page.h"
#include "payload/payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

// path below the folder -> bytes
typedef std::map<std::string, std::string> Files;

static bool is_jar(const std::string &path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".jar") == 0;
}

static void read_tree(const std::string &root, const std::string &rel, Files *files) {
  DIR *folder = opendir((root + rel).c_str());
  if (!folder)
    return;
  while (struct dirent *item = readdir(folder)) {
    std::string name = item->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat info;
    std::string path = rel + name;
    if (lstat((root + path).c_str(), &info) != 0)
      continue;
    if (S_ISDIR(info.st_mode))
      read_tree(root, path + "/", files);
    else if (S_ISREG(info.st_mode))
      (*files)[path] = file_bytes(root + path);
  }
  closedir(folder);
}

// member name -> bytes, or empty when the jar cannot be read
static Files jar_member_map(const std::string &path) {
  JarMembers members = jar_members(path);
  return Files(members.begin(), members.end());
}

static std::string entry_bytes(int index) {
  EXPECT_EQ(payload_wait(index), 0) << get_last_error();
  return std::string((const char *)payload.data[index], payload.sizes[index]);
}

struct InstallCase {
  const char *release;
  bool libraries; // every library ticked, or none
  int files;      // files written anew or changed (jars aside)
  int pde_members;
  int core_members;
};

static std::string describe(const InstallCase &c) {
  return std::string(c.release) + (c.libraries ? "_all_libraries" : "_no_library");
}

void PrintTo(const InstallCase &c, std::ostream *out) {
  *out << describe(c);
}

// 1.0.6 writes 4064 files, but lib/keywords.txt twice (its keywords.txt is
// listed at 1542 and again among the version's files), so 4063 distinct.
static const InstallCase CASES[] = {
    {"1.6.7", true, 4063, 59, 5},
    {"1.6.7", false, 4063 - 2136, 59, 5},
    {"1.0.6", true, 4064 - 1, 118, 0},
    {"1.0.6", false, 4064 - 1 - 2136, 118, 0},
};

class FullInstallTest : public TempDirTest, public ::testing::WithParamInterface<InstallCase> {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    payload_open();
    create_detection_log();
    // The libraries page's choices, which the install reads; where they
    // stand plays no part here.
    state.library_all_button = new Fl_Round_Button(0, 0, 10, 10, "All");
    state.library_none_button = new Fl_Round_Button(0, 0, 10, 10, "None");
    state.library_browser = new Fl_Check_Browser(0, 0, 10, 10);
    build_library_list();
  }
  void TearDown() override {
    // The supported list is built once per process, but each test starts
    // from a zeroed state.
    for (int i = 0; i < state.supported_version_count; i++)
      free(state.supported_versions[i]);
    delete state.library_browser;
    delete state.library_none_button;
    delete state.library_all_button;
    delete state.detection_log;
    TempDirTest::TearDown();
  }
};

TEST_P(FullInstallTest, WritesAndPatchesTheShippedFigures) {
  const InstallCase &c = GetParam();
  std::string root = path("arduino/");
  std::string make = std::string("python3 " PELLIXKIT_SOURCE_DIR
                                 "/tools/make_sample_arduino.py " PELLIXKIT_FULL_TREE " ") +
                     c.release + " " + root;
  ASSERT_EQ(system(make.c_str()), 0);
  ASSERT_EQ(detect_arduino_version(root.c_str()), 1);
  ASSERT_STREQ(state.version_prefix, c.release);
  if (!c.libraries)
    state.library_browser->check_none();

  Files before;
  read_tree(root, "", &before);
  std::map<std::string, Files> jars_before;
  for (const auto &file : before) {
    if (is_jar(file.first))
      jars_before[file.first] = jar_member_map(root + file.first);
  }

  // In slices, as the installer runs it, so that runs of class entries
  // are batched as they are there.
  state.install_index = 0;
  int result;
  while ((result = install_steps(held(root), 0.01)) == 0) {
  }
  ASSERT_EQ(result, 1) << payload.names[state.install_index] << ": " << state.last_error;

  Files after;
  read_tree(root, "", &after);
  int written = 0;
  for (const auto &file : after) {
    auto old = before.find(file.first);
    if (!is_jar(file.first) && file.first != UNDO_RECORD_NAME &&
        (old == before.end() || old->second != file.second))
      written++;
  }
  EXPECT_EQ(written, c.files);
  EXPECT_EQ(after.count(UNDO_RECORD_NAME), 1u) << "no undo record";

  // Each member now equal to its class file was patched; any other member
  // must be as it was.
  std::map<std::string, int> patched;
  for (const auto &jar : jars_before) {
    std::string full = root + jar.first;
    EXPECT_TRUE(unzip_test_passes(full)) << jar.first;
    std::string jar_name = jar.first.substr(jar.first.rfind('/') + 1);
    for (const auto &member : jar_member_map(full)) {
      std::string class_file = std::string(c.release) + "/WINDOWS/" + jar_name + "/" + member.first;
      int index = payload_find(class_file.c_str());
      if (index >= 0 && member.second == entry_bytes(index))
        patched[jar.first]++;
      else
        EXPECT_EQ(member.second, jar.second.at(member.first)) << jar.first << " " << member.first;
    }
  }
  EXPECT_EQ(patched["lib/pde.jar"], c.pde_members);
  EXPECT_EQ(patched["lib/arduino-core.jar"], c.core_members);
}

// The room the pre-flight states, on a small file system of its own where
// nothing else writes: with exactly that room free the install completes,
// and the figure is at most a tenth above what the install used there.
TEST_F(FullInstallTest, StatedRoomIsEnoughAndAtMostATenthAboveWhatIsUsed) {
  std::string disk = path("disk/");
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  fflush(NULL);
  pid_t child = fork();
  if (child == 0) {
    // A tmpfs in a mount namespace of the child's own, gone when it ends.
    uint64_t figures[4] = {0, 0, 0, 0}; // stated, used, the run's result, mounted
    if (unshare(CLONE_NEWNS) == 0 && mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0 &&
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128m") == 0) {
      figures[3] = 1;
      std::string root = disk + "arduino/";
      std::string make =
          std::string("python3 " PELLIXKIT_SOURCE_DIR
                      "/tools/make_sample_arduino.py " PELLIXKIT_FULL_TREE " 1.6.7 ") +
          root + " >/dev/null";
      struct statvfs volume;
      if (system(make.c_str()) == 0 && detect_arduino_version(root.c_str()) == 1 &&
          measure_install_space(held(root)) == 0) {
        figures[0] = state.install_needed;
        // Filled to leave exactly the stated room.
        int filler = open((disk + "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        if (filler >= 0 && state.install_available > state.install_needed)
          posix_fallocate(filler, 0, (off_t)(state.install_available - state.install_needed));
        close(filler);
        statvfs(disk.c_str(), &volume);
        uint64_t before = (uint64_t)volume.f_bavail * volume.f_frsize;
        state.install_index = 0;
        int result;
        while ((result = install_steps(held(root), 0.01)) == 0) {
        }
        statvfs(disk.c_str(), &volume);
        figures[1] = before - (uint64_t)volume.f_bavail * volume.f_frsize;
        figures[2] = (uint64_t)(result + 1);
      }
    }
    _exit(write(report[1], figures, sizeof figures) == sizeof figures ? 0 : 1);
  }
  close(report[1]);
  uint64_t figures[4] = {0, 0, 0, 0};
  ssize_t got = read(report[0], figures, sizeof figures);
  close(report[0]);
  waitpid(child, NULL, 0);
  ASSERT_EQ(got, (ssize_t)sizeof figures);
  if (!figures[3])
    GTEST_SKIP() << "no tmpfs of its own can be mounted here";
  printf("stated %llu bytes, used %llu\n", (unsigned long long)figures[0],
         (unsigned long long)figures[1]);
  EXPECT_EQ(figures[2], 2u) << "the install did not complete with the stated room free";
  EXPECT_GT(figures[1], 0u);
  EXPECT_LE(figures[0], figures[1] + figures[1] / 10)
      << "stated " << figures[0] << " bytes, used " << figures[1];
}

// Names such as "1_6_7_all_libraries".
static std::string case_name(const ::testing::TestParamInfo<InstallCase> &info) {
  std::string name =
      std::string(info.param.release) + (info.param.libraries ? "_all_libraries" : "_no_library");
  for (char &c : name) {
    if (c == '.' || c == '-')
      c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Releases, FullInstallTest, ::testing::ValuesIn(CASES), case_name);

// The table's fixed places, and its pictures as the installer decodes them.
TEST(FullPayloadTest, LandmarksAndPictures) {
  int count = payload_open();
  ASSERT_EQ(count, 5395);
  EXPECT_EQ(payload_find("final.png"), 5355);
  EXPECT_EQ(payload_find("Final.png"), -1);
  EXPECT_EQ(payload_find("1.0.6/keywords.txt"), 1542);
  uint64_t content = 0;
  for (int i = 0; i < count; i++)
    content += payload.sizes[i];
  EXPECT_EQ(content, (uint64_t)PELLIXKIT_FULL_CONTENT_BYTES);
  int pictures = 0;
  for (int i = 0; i < count; i++) {
    const char *name = payload.names[i];
    size_t length = strlen(name);
    if (length < 4 || strcmp(name + length - 4, ".png") != 0)
      continue;
    png_image picture(i);
    EXPECT_GT(picture.h(), 0) << name;
    pictures++;
  }
  EXPECT_EQ(pictures, 4 + 16);
}
