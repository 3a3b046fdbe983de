// Writing the driver package into a private folder of its own, recording its
// INFs, and removing it again.

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "core/installer_state.h"
#include "driver/driver_package.h"
#include "driver/setup_api.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "tests/support/simulated_windows_fixture.h"

// Checks that the payload's INF and catalog entries are written into a fresh private folder, that
// the INF paths land in state.driver_inf_paths, and that removal leaves nothing behind. The tests
// set a payload, call extract_driver_package and compare files, modes and recorded paths.
// driver_package_unrecorded tells a payload whose INFs are not recorded (1) from one that has none
// or is already written (0). TearDown also removes the package of a test that an ASSERT ended
// early.
class DriverPackageTest : public SimulatedWindowsTest {
protected:
  void TearDown() override {
    remove_driver_package();
    SimulatedWindowsTest::TearDown();
  }
  // @returns the folder of the package's first INF, ending with "/"
  static std::string package_folder() {
    // Slot 0 must be recorded, since a std::string cannot be built from null. The result is a copy
    // and stays usable after the package is removed.
    std::string inf = state.driver_inf_paths[0];
    return inf.substr(0, inf.rfind('/') + 1);
  }
  // @returns how many names folder `path` holds but "." and ".."
  static int entries_in(const std::string &path) {
    int count = 0;
    DIR *folder = opendir(path.c_str());
    for (dirent *entry; folder && (entry = readdir(folder));)
      count += strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0;
    if (folder)
      closedir(folder);
    return count;
  }
  // A result of 0 means that nothing has this name. lstat does not follow links, so a link would
  // not pass for the regular file or folder a test expects.
  static mode_t mode_of(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
  }
};

TEST_F(DriverPackageTest, WritesTheInfAndCatalogPrivatelyAndRemovesThem) {
  payload_set(
      {{"readme.txt", "x"}, {"cdcacm.inf", "INF"}, {"CDCACM.INF", "upper"}, {"cdcacm.cat", "CAT"}});
  ASSERT_EQ(extract_driver_package(), 1) << get_last_error();
  std::string folder = package_folder();
  char temp[1024];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  // rfind with position 0 is a "starts with" test. The temporary path already ends with its
  // separator.
  EXPECT_EQ(folder.rfind(std::string(temp) + "pellixkit-driver-", 0), 0u) << folder;
  // Comparing the whole mode checks the type and the permissions at once: group and others get no
  // access.
  EXPECT_EQ(mode_of(folder), S_IFDIR | 0700);
  EXPECT_EQ(mode_of(folder + "cdcacm.inf"), S_IFREG | 0600);
  EXPECT_EQ(state.driver_inf_installed[0], nullptr);
  EXPECT_EQ(file_bytes(folder + "cdcacm.inf"), "INF");
  EXPECT_EQ(file_bytes(folder + "cdcacm.cat"), "CAT");
  EXPECT_EQ(mode_of(folder + "CDCACM.INF"), 0u) << "upper-case suffix is no INF";
  EXPECT_EQ(mode_of(folder + "readme.txt"), 0u);

  EXPECT_EQ(extract_driver_package(), 1);
  EXPECT_EQ(package_folder(), folder) << "a second call while written writes nothing";
  EXPECT_EQ(driver_package_unrecorded(), 0);

  // This slot has to outlive the removal, because the install uses it to skip an INF that was
  // copied before.
  state.driver_inf_installed[0] = strdup("oem3.inf");
  remove_driver_package();
  EXPECT_EQ(mode_of(folder), 0u) << "folder and files removed";
  EXPECT_EQ(driver_package_unrecorded(), 1);
  ASSERT_EQ(extract_driver_package(), 1);
  EXPECT_NE(package_folder(), folder) << "each package gets a new folder";
  EXPECT_STREQ(state.driver_inf_installed[0], "oem3.inf") << "the installed copy stays known";
}

TEST_F(DriverPackageTest, StopsAtTheRecordLimit) {
  std::vector<FixtureEntry> entries;
  // The loop makes one INF more than can be recorded: d0 to d250 for a limit of 250. The catalog
  // behind them shows that writing stops there too.
  for (int i = 0; i <= MAX_DRIVER_INFS; i++)
    entries.push_back({"d" + std::to_string(i) + ".inf", "INF"});
  entries.push_back({"late.cat", "CAT"});
  payload_set(entries);
  EXPECT_EQ(extract_driver_package(), MAX_DRIVER_INFS);
  EXPECT_TRUE(ends_with(state.driver_inf_paths[MAX_DRIVER_INFS - 1], "/d249.inf"));
  EXPECT_EQ(mode_of(package_folder() + "late.cat"), 0u);
  EXPECT_EQ(mode_of(package_folder() + "d250.inf"), 0u);
}

TEST_F(DriverPackageTest, AFileThatCannotBeMadeNewRemovesThePackage) {
  // Two entries with one file name: the second is never opened over the first.
  payload_set({{"a/cdcacm.inf", "INF"}, {"b/cdcacm.inf", "other"}});
  EXPECT_EQ(extract_driver_package(), 0);
  EXPECT_EQ(driver_package_unrecorded(), 1);
  EXPECT_NE(strstr(get_last_error(), "cdcacm.inf"), nullptr) << get_last_error();
  char temp[1024];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  EXPECT_EQ(entries_in(temp), 0) << "something left in the temporary folder";
}

TEST_F(DriverPackageTest, NothingRecordedWhenThePackageCannotBeWritten) {
  payload_set({{"cdcacm.inf", "INF"}, {"cdcacm.cat", "CAT"}});
  // No private folder can be made below a read-only TMPDIR, and there is no
  // shared fallback: nothing is written or recorded, and a later call tries again.
  give_to_nobody(path("tmp"));
  // Root ignores the 0555 mode, so this runs as an unprivileged user in a child process. The
  // child's state is lost to the parent, so it returns its verdict as a status and removes its own
  // package.
  int status = run_unprivileged([this] {
    chmod(path("tmp").c_str(), 0555);
    int first = extract_driver_package();
    int unrecorded = driver_package_unrecorded();
    bool said = strstr(get_last_error(), "temporary folder") != nullptr;
    chmod(path("tmp").c_str(), 0755);
    int second = extract_driver_package();
    remove_driver_package();
    return first == 0 && unrecorded == 1 && said && second == 1 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DriverPackageTest, APayloadWithoutInfsHasNothingUnrecorded) {
  payload_set({{"cdcacm.cat", "CAT"}});
  // Zero INFs is no failure here: compare the payload above, where the same 0 comes with
  // driver_package_unrecorded() at 1.
  EXPECT_EQ(extract_driver_package(), 0);
  EXPECT_EQ(driver_package_unrecorded(), 0);
}
