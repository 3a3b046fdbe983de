// The uninstall engine as the uninstaller's window calls it: slices that
// report progress and the files kept; the folder held from the check to the
// last change, moved away and replaced by a link meanwhile; a link put at a
// created folder after the check, never followed.

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "core/installer_state.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "install/undo_record.h"
#include "install/uninstall.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/release_locations.h"
#include "tests/support/temp_dir.h"

static const char PDE[] = "lib/pde.jar";
static const JarMembers PDE_BEFORE = {{"processing/app/Base.class", "old Base"}};

// What a folder holds: each folder (ending with "/"), and each file with its bytes.
typedef std::map<std::string, std::string> Tree;

// Adds what `root` + `rel` holds to *tree.
static void read_tree(const std::string &root, const std::string &rel, Tree *tree) {
  DIR *folder = opendir((root + rel).c_str());
  while (struct dirent *item = folder ? readdir(folder) : NULL) {
    std::string name = item->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat info;
    std::string path = root + rel + name;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      (*tree)[rel + name + "/"] = "folder";
      read_tree(root, rel + name + "/", tree);
    } else {
      FILE *file = fopen(path.c_str(), "rb");
      std::string bytes;
      char chunk[4096];
      size_t got;
      while (file && (got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
      if (file)
        fclose(file);
      (*tree)[rel + name] = S_ISLNK(info.st_mode) ? "link" : bytes;
    }
  }
  if (folder)
    closedir(folder);
}

static Tree tree_of(const std::string &root) {
  Tree tree;
  read_tree(root, "", &tree);
  return tree;
}

class UninstallTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    snprintf(state.version_prefix, sizeof state.version_prefix, "1.6.7");
    state.version_prefix_len = 5;
    make_dirs(path("lib/"));
    ASSERT_EQ(make_jar(path(PDE), PDE_BEFORE), 0);
    payload_set({{"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6},
                 {"1.6.7/WINDOWS/pde.jar/processing/app/Base.class", "new Base"},
                 {"examples/Pellix/A/A.pde", "A"},
                 {"examples/Pellix/B/B.pde", "B"},
                 {"pellixkit.txt", "1.27"}});
    before_ = tree_of(dir());
    state.install_index = 0;
    int result;
    while ((result = install_steps(held(dir()), 0)) == 0) {
    }
    ASSERT_EQ(result, 1) << get_last_error();
    installed_ = tree_of(dir());
  }
  void TearDown() override {
    uninstall_end();
    TempDirTest::TearDown();
  }

  // Runs uninstall_steps over `root` in slices of no time until it ends.
  // @returns its last result
  int run_uninstall(const held_folder *root) {
    int result, done = uninstall_done();
    while ((result = uninstall_steps(root, 0)) == 0) {
      EXPECT_GT(uninstall_done(), done) << "a slice did nothing";
      done = uninstall_done();
    }
    return result;
  }

  Tree before_;    // the folder before the install
  Tree installed_; // and after it
};

TEST_F(UninstallTest, SlicesReportProgressAndNameTheFilesKept) {
  write_file("examples/Pellix/A/A.pde", "mine");
  uninstall_refusal refusal;
  ASSERT_EQ(uninstall_begin(held(dir()), &refusal), 0) << get_last_error();
  EXPECT_EQ(uninstall_done(), 0);
  EXPECT_GT(uninstall_total(), 1);
  EXPECT_EQ(run_uninstall(held(dir())), 1) << get_last_error();
  EXPECT_EQ(uninstall_done(), uninstall_total());
  std::map<std::string, int> kept;
  for (int i = 0; i < uninstall_kept_count(); i++)
    kept[uninstall_kept(i)]++;
  EXPECT_EQ(kept, (std::map<std::string, int>{{"examples/Pellix/A/A.pde", 1},
                                              {"examples/Pellix/A/", 1},
                                              {"examples/Pellix/", 1},
                                              {"examples/", 1}}));
  Tree want = before_;
  for (const char *folder : {"examples/", "examples/Pellix/", "examples/Pellix/A/"})
    want[folder] = "folder";
  want["examples/Pellix/A/A.pde"] = "mine";
  EXPECT_EQ(tree_of(dir()), want);
  EXPECT_EQ(uninstall_begin(held(dir()), &refusal), -1) << "the record stayed";
  EXPECT_EQ(refusal, UNINSTALL_NO_RECORD);
}

// A file written after the run through the record (the uninstaller
// program) goes with the uninstall; one that was there before comes back.
TEST_F(UninstallTest, FilesWrittenThroughTheRecordAreUndoneToo) {
  write_file("tools/readme.txt", "the user's");
  Tree want = before_;
  want["tools/"] = "folder";
  want["tools/readme.txt"] = "the user's";
  for (const char *rel : {"pellixkit-uninstall.exe", "tools/readme.txt", "tools/new/more.txt"})
    ASSERT_EQ(write_recorded_file(held(dir()), rel, "MZ", 2), 0) << get_last_error();
  EXPECT_EQ(read_file("pellixkit-uninstall.exe"), "MZ");
  EXPECT_EQ(read_file("tools/readme.txt"), "MZ");
  EXPECT_EQ(write_recorded_file(held(dir()), "../outside.exe", "MZ", 2), -1);
  uninstall_refusal refusal;
  ASSERT_EQ(uninstall_begin(held(dir()), &refusal), 0) << get_last_error();
  EXPECT_EQ(run_uninstall(held(dir())), 1) << get_last_error();
  EXPECT_EQ(uninstall_kept_count(), 0);
  EXPECT_EQ(tree_of(dir()), want);
}

// Once checked, the folder is reached only through its handle: moved away,
// with a link to a copy of it at its path, the uninstall goes on where the
// folder went and leaves the copy alone.
TEST_F(UninstallTest, FolderMovedAndReplacedByALinkIsUndoneWhereItWent) {
  std::string decoy = make_temp_folder("decoy");
  ASSERT_FALSE(decoy.empty());
  ASSERT_EQ(system(("cp -a '" + dir() + ".' '" + decoy + "'").c_str()), 0);
  std::string root = dir().substr(0, dir().size() - 1);
  const held_folder *folder = held(dir());
  uninstall_refusal refusal;
  ASSERT_EQ(uninstall_begin(folder, &refusal), 0) << get_last_error();
  ASSERT_EQ(rename(root.c_str(), (root + ".moved").c_str()), 0);
  ASSERT_EQ(symlink(decoy.c_str(), root.c_str()), 0);
  EXPECT_EQ(run_uninstall(folder), 1) << get_last_error();
  EXPECT_EQ(tree_of(root + ".moved/"), before_);
  EXPECT_EQ(tree_of(decoy), installed_);
  uninstall_end();
  release_held();
  ASSERT_EQ(unlink(root.c_str()), 0);
  ASSERT_EQ(rename((root + ".moved").c_str(), root.c_str()), 0);
  remove_tree(decoy);
}

// A created folder swapped for a link after the check stops the uninstall
// at it, naming it; what the link leads to stays as it was.
TEST_F(UninstallTest, LinkPutAtACreatedFolderAfterTheCheckIsNotFollowed) {
  std::string outside = make_temp_folder("outside");
  ASSERT_FALSE(outside.empty());
  uninstall_refusal refusal;
  ASSERT_EQ(uninstall_begin(held(dir()), &refusal), 0) << get_last_error();
  ASSERT_EQ(rename(path("examples/Pellix/B").c_str(), (outside + "B").c_str()), 0);
  ASSERT_EQ(symlink((outside + "B").c_str(), path("examples/Pellix/B").c_str()), 0);
  EXPECT_EQ(run_uninstall(held(dir())), -1);
  EXPECT_NE(strstr(get_last_error(), "examples/Pellix/B"), nullptr) << get_last_error();
  EXPECT_EQ(tree_of(outside), (Tree{{"B/", "folder"}, {"B/B.pde", "B"}}));
  EXPECT_EQ(read_file("pellixkit-undo.zip").substr(0, 2), "PK") << "the record went";
  remove_tree(outside);
}
