// Writing the driver package to the private temporary folder and recording its INFs.

#include <string.h>
#include <sys/stat.h>

#include <string>

#include "core/installer_state.h"
#include "driver/driver_package.h"
#include "driver/setup_api.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "tests/support/simulated_windows_fixture.h"

class DriverPackageTest : public SimulatedWindowsTest {
protected:
  static std::string temp_folder() {
    char folder[1024];
    return GetTempPathA(sizeof folder, folder) ? folder : "<none>";
  }
};

TEST_F(DriverPackageTest, WritesTheInfAndCatalogAndRecordsTheInfOnce) {
  payload_set(
      {{"readme.txt", "x"}, {"cdcacm.inf", "INF"}, {"CDCACM.INF", "upper"}, {"cdcacm.cat", "CAT"}});
  ASSERT_EQ(extract_driver_package(), 1);
  std::string folder = temp_folder();
  EXPECT_STREQ(state.driver_inf_paths[0], (folder + "cdcacm.inf").c_str());
  EXPECT_EQ(state.driver_inf_installed[0], nullptr);
  EXPECT_EQ(file_bytes(folder + "cdcacm.inf"), "INF");
  EXPECT_EQ(file_bytes(folder + "cdcacm.cat"), "CAT");
  struct stat info;
  EXPECT_NE(stat((folder + "CDCACM.INF").c_str(), &info), 0) << "upper-case suffix is no INF";
  EXPECT_NE(stat((folder + "readme.txt").c_str(), &info), 0);

  remove((folder + "cdcacm.inf").c_str());
  EXPECT_EQ(extract_driver_package(), 1);
  EXPECT_NE(stat((folder + "cdcacm.inf").c_str(), &info), 0) << "second call writes nothing";
  EXPECT_EQ(driver_package_unrecorded(), 0);
}

TEST_F(DriverPackageTest, StopsAtTheRecordLimit) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i <= MAX_DRIVER_INFS; i++)
    entries.push_back({"d" + std::to_string(i) + ".inf", "INF"});
  entries.push_back({"late.cat", "CAT"});
  payload_set(entries);
  EXPECT_EQ(extract_driver_package(), MAX_DRIVER_INFS);
  EXPECT_TRUE(ends_with(state.driver_inf_paths[MAX_DRIVER_INFS - 1], "/d249.inf"));
  struct stat info;
  EXPECT_NE(stat((temp_folder() + "late.cat").c_str(), &info), 0);
  EXPECT_NE(stat((temp_folder() + "d250.inf").c_str(), &info), 0);
}

TEST_F(DriverPackageTest, NothingRecordedWhenThePackageCannotBeWritten) {
  payload_set({{"cdcacm.inf", "INF"}, {"cdcacm.cat", "CAT"}});
  // No private folder can be made below a read-only TMPDIR, and there is no
  // shared fallback: nothing is written or recorded, and a later call tries again.
  give_to_nobody(path("tmp"));
  int status = run_unprivileged([this] {
    chmod(path("tmp").c_str(), 0555);
    int first = extract_driver_package();
    int unrecorded = driver_package_unrecorded();
    bool said = strstr(get_last_error(), "temporary folder") != nullptr;
    chmod(path("tmp").c_str(), 0755);
    int second = extract_driver_package();
    return first == 0 && unrecorded == 1 && said && second == 1 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DriverPackageTest, APayloadWithoutInfsHasNothingUnrecorded) {
  payload_set({{"cdcacm.cat", "CAT"}});
  EXPECT_EQ(extract_driver_package(), 0);
  EXPECT_EQ(driver_package_unrecorded(), 0);
}
