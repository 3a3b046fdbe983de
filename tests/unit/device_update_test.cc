// Copying the package INFs into the driver store and pointing devices at them.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/installer_state.h"
#include "driver/device_update.h"
#include "driver/setup_api.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "tests/support/simulated_windows_fixture.h"

// Checks how recorded package INFs are copied into the simulated driver store and how devices that
// match their IDs are updated or marked. Tests fill state.driver_inf_paths through record_package,
// describe the machine with write_devices, call the function under test, and then look at the
// stored files, the last error and the flags read back by device_flags. Slot i of
// driver_inf_installed belongs to slot i of driver_inf_paths, and a null there means that the INF
// still has to be copied.
class DeviceUpdateTest : public SimulatedWindowsTest {
protected:
  void SetUp() override {
    SimulatedWindowsTest::SetUp();
    // With an empty payload there is no package to write, so the INFs a test sees are the ones it
    // records itself.
    payload_set({});
  }

  // Records a package INF at package/<name> as if extracted.
  std::string record_package(const std::string &name, const std::string &content) {
    std::string inf = path("package/" + name);
    if (content != "<none>")
      write_file("package/" + name, content);
    state.driver_inf_paths[state.driver_inf_count++] = strdup(inf.c_str());
    return inf;
  }

  // @returns every device's configuration flags, in list order
  static std::vector<DWORD> device_flags() {
    std::vector<DWORD> flags;
    // DIGCF_PRESENT is left out on purpose of the query: with DIGCF_ALLCLASSES alone the set also
    // holds absent devices, whose flags these tests depend on.
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device;
    for (DWORD i = 0; set != INVALID_HANDLE_VALUE; i++) {
      // SetupAPI checks cbSize, so it is set before the structure is passed in. The loop ends when
      // the enumeration fails past the last index.
      device.cbSize = sizeof device;
      DWORD value = 0;
      if (!SetupDiEnumDeviceInfo(set, i, &device))
        break;
      SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_CONFIGFLAGS, nullptr, (BYTE *)&value,
                                        sizeof value, nullptr);
      flags.push_back(value);
    }
    SetupDiDestroyDeviceInfoList(set);
    return flags;
  }
};

TEST_F(DeviceUpdateTest, NothingToCopyIsSuccess) {
  EXPECT_EQ(install_driver_infs(), 0) << "no INF recorded";
  EXPECT_EQ(update_all_devices(), 0);
  record_package("cdcacm.inf", package_inf());
  // A filled slot counts as installed, whatever the name in it. The missing oem0.inf below shows
  // that no copy was made.
  state.driver_inf_installed[0] = strdup("oem9.inf");
  EXPECT_EQ(install_driver_infs(), 0) << "every INF installed";
  EXPECT_EQ(read_file("windows/inf/oem0.inf"), "<missing>");
}

TEST_F(DeviceUpdateTest, InstallCopiesRecordsAndMarksAbsentDevices) {
  // A lists the package's ID as a compatible ID, so its flags become 0x1 | 0x20 = 0x21. B has just
  // the shorter USB\Class_02, which is no match, and keeps 0x2.
  write_devices("A\\1\tabsent\t0x1\tUSB\\VID_1\t" PACKAGE_ID "\n"
                "B\\1\tabsent\t0x2\tUSB\\VID_2\tUSB\\Class_02\n");
  record_package("cdcacm.inf", package_inf());
  ASSERT_EQ(install_driver_infs(), 0) << get_last_error();
  EXPECT_STREQ(state.driver_inf_installed[0], path("windows/inf/oem0.inf").c_str());
  EXPECT_EQ(read_file("windows/inf/oem0.inf"), package_inf());
  EXPECT_EQ(device_flags(), (std::vector<DWORD>{0x21, 0x2}));
}

TEST_F(DeviceUpdateTest, RefusedCopyGivesTheWindowsErrorAndStops) {
  std::string inf = record_package("cdcacm.inf", package_inf());
  record_package("second.inf", package_inf());
  refuse_copies("5");
  EXPECT_EQ(install_driver_infs(), -1);
  EXPECT_EQ(std::string(get_last_error()),
            "Driver Installation Failed.\nAn error occurred while installing an INF file:\n" + inf +
                "\nWindows error: 00000005 = \"Access is denied.\"");
  EXPECT_EQ(state.driver_inf_installed[0], nullptr);
  // The second INF is intact, so its empty slot shows that the loop ended at the first refusal.
  EXPECT_EQ(state.driver_inf_installed[1], nullptr);
}

TEST_F(DeviceUpdateTest, CopiesBeforeAFailureStayAndAreSkippedNextTime) {
  record_package("cdcacm.inf", package_inf());
  std::string missing = record_package("missing.inf", "<none>");
  EXPECT_EQ(install_driver_infs(), -1);
  EXPECT_TRUE(ends_with(get_last_error(), "\nWindows error: 00000002 = \"The system cannot find "
                                          "the file specified.\""))
      << get_last_error();
  EXPECT_NE(strstr(get_last_error(), missing.c_str()), nullptr);
  ASSERT_NE(state.driver_inf_installed[0], nullptr);

  // The package is removed after the call, and its paths are forgotten
  // with it: anyone who may write the temporary folder could use them.
  EXPECT_EQ(state.driver_inf_paths[0], nullptr);
  EXPECT_EQ(state.driver_inf_paths[1], nullptr);
  // A fresh package, with the missing INF this time.
  state.driver_inf_count = 0;
  // With the count back at 0, the two INFs take slots 0 and 1 again, while driver_inf_installed[0]
  // still holds the copy from the first call.
  record_package("cdcacm.inf", package_inf());
  record_package("missing.inf", "[Version]\nSignature=second\n");
  ASSERT_EQ(install_driver_infs(), 0);
  EXPECT_STREQ(state.driver_inf_installed[1], path("windows/inf/oem1.inf").c_str());
  // The first call made oem0.inf and this one oem1.inf for the second INF. Copying the first INF
  // again would have used up one more number and left an oem2.inf.
  EXPECT_EQ(read_file("windows/inf/oem2.inf"), "<missing>") << "first INF copied once";
}

TEST_F(DeviceUpdateTest, WithoutTheServicesInstallFailsWithItsWindowsError) {
  // The INF exists, so the error 0x78 comes from the absent services and not from the file.
  unsetenv("PELLIXKIT_SIMULATED_WINDOWS");
  std::string inf = record_package("cdcacm.inf", package_inf());
  EXPECT_EQ(install_driver_infs(), -1);
  EXPECT_EQ(std::string(get_last_error()),
            "Driver Installation Failed.\nAn error occurred while installing an INF file:\n" + inf +
                "\nWindows error: 00000078 = \"This function is not supported on this system.\"");
}

TEST_F(DeviceUpdateTest, UnwrittenPackageFailsInsteadOfPassing) {
  payload_set({{"cdcacm.inf", package_inf()}});
  write_file("not-a-folder", "");
  // A plain file as TMPDIR leaves no place for a package folder. The payload has an INF but no
  // path is recorded, a state that must not be taken for "nothing to copy".
  setenv("TMPDIR", path("not-a-folder").c_str(), 1);
  EXPECT_EQ(install_driver_infs(), -1);
  EXPECT_EQ(
      std::string(get_last_error()),
      "Driver Installation Failed.\nNo temporary folder is available for the driver package.");
}

TEST_F(DeviceUpdateTest, UpdateByIdCountsTheUpdateAndEveryMark) {
  std::string inf = record_package("cdcacm.inf", package_inf());
  // The expected number adds one for the update of present devices and one for each ID list in
  // which an absent device matches. An absent device with the ID in both lists therefore gives 2
  // although 0x20 is set once, and a device already marked still gives 1. Present devices keep
  // their flags.
  struct Case {
    const char *what;
    const char *devices;
    int expected;
    std::vector<DWORD> flags;
  } cases[] = {
      {"present, hardware ID", "A\tpresent\t0x1\t" PACKAGE_ID "\t\n", 1, {0x1}},
      {"present, compatible ID", "A\tpresent\t0x1\tX\t" PACKAGE_ID "\n", 1, {0x1}},
      {"present, lower-case ID", "A\tpresent\t0\tusb\\class_02&subclass_02&prot_01\t\n", 1, {0}},
      {"absent, compatible ID", "A\tabsent\t0x41\tX\tY;" PACKAGE_ID "\n", 1, {0x61}},
      {"absent, both lists", "A\tabsent\t0\t" PACKAGE_ID "\t" PACKAGE_ID "\n", 2, {0x20}},
      {"absent, already marked", "A\tabsent\t0x20\t" PACKAGE_ID "\t\n", 1, {0x20}},
      {"present and absent",
       "A\tpresent\t0\t" PACKAGE_ID "\t\nB\tabsent\t0\t\t" PACKAGE_ID "\n",
       2,
       {0, 0x20}},
      {"other devices only", "A\tabsent\t0\tUSB\\Class_02\tUSB\\Class_02&SubClass_02\n", 0, {0}},
      {"empty device list", "", 0, {}},
  };
  for (const Case &c : cases) {
    write_devices(c.devices);
    EXPECT_EQ(update_devices_by_id(inf.c_str(), PACKAGE_ID), c.expected) << c.what;
    EXPECT_EQ(device_flags(), c.flags) << c.what;
  }
}

TEST_F(DeviceUpdateTest, DeviceListLinesNameIdsAfterDriverInstall) {
  std::string inf = record_package("lines.inf", "[DeviceList]\n"
                                                "%D%=DriverInstall, USB\\ONE\n"
                                                "%D%=DriverInstall\n"
                                                "%D%=DriverInstall,\n"
                                                "%D%=Other, USB\\ONE\n"
                                                "%D%=driverinstall, USB\\ONE\n"
                                                "%D%=DriverInstall, USB\\TWO, USB\\ONE\n"
                                                "[DeviceList.NTamd64]\n"
                                                "%D%=DriverInstall, USB\\ONE\n"
                                                "[Strings]\n"
                                                "D=\"Device\"\n"
                                                "[DeviceList]\n"
                                                "%D%=DriverInstall, USB\\ONE\n");
  write_devices("A\tabsent\t0\tUSB\\ONE\t\nB\tabsent\t0\tUSB\\TWO,USB\\ONE\t\n");
  // Two absent devices give 3, so the result counts matches over the INF's lines and not distinct
  // devices.
  EXPECT_EQ(update_devices_for_inf(inf.c_str()), 3);
  // An INF that cannot be read adds nothing and is not reported as an error.
  EXPECT_EQ(update_devices_for_inf(path("package/missing.inf").c_str()), 0);
}

TEST_F(DeviceUpdateTest, UpdateAllCoversInstalledInfsOnly) {
  write_devices("A\tabsent\t0\tUSB\\ONE\t\nB\tabsent\t0\tUSB\\TWO\t\n");
  record_package("one.inf", "[DeviceList]\nx=DriverInstall,USB\\ONE\n");
  record_package("two.inf", "[DeviceList]\nx=DriverInstall,USB\\TWO\n");
  // Slot 0 stays null, so one.inf is passed over and device A keeps flags 0. No oem1.inf exists
  // here: the ID USB\TWO is read from the package's own file.
  state.driver_inf_installed[1] = strdup("oem1.inf");
  EXPECT_EQ(update_all_devices(), 1);
  EXPECT_EQ(device_flags(), (std::vector<DWORD>{0, 0x20}));
}

TEST_F(DeviceUpdateTest, ThousandsOfDevicesAreScanned) {
  std::string inf = record_package("cdcacm.inf", package_inf());
  std::string lines;
  // Indexes 0, 1000, 2000 and 3000 are absent and give four marks. The other 3996 devices are
  // present and share a single update, hence 1 + 4.
  for (int i = 0; i < 4000; i++)
    lines += "USB\\VID_" + std::to_string(i) +
             (i % 1000 == 0 ? "\tabsent\t0\t" : "\tpresent\t0\t") + "USB\\VID_" +
             std::to_string(i) + "\t" PACKAGE_ID "\n";
  write_devices(lines);
  EXPECT_EQ(update_devices_by_id(inf.c_str(), PACKAGE_ID), 1 + 4);
}
