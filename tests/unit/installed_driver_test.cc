// Recognising the in-box Windows driver and installed copies of the package INF.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/installer_state.h"
#include "driver/installed_driver.h"
#include "tests/support/simulated_windows_fixture.h"

// usbser.inf as Windows 10 ships it, as far as the check reads it.
static const char inbox_inf[] =
    "[Version]\n"
    "Signature=\"$WINDOWS NT$\"\n"
    "[UsbSerial_Service_Install]\n"
    "ServiceBinary=%12%\\usbser.sys\n"
    "[UsbSerial_AddReg]\n"
    "HKR,,NTMPDriver,,usbser.sys\n"
    "HKR,,EnumPropPages32,,\"MsPorts.dll,SerialPortPropPageProvider\"\n";

// Only the first occurrence is replaced. "usbser.sys\n" stands in both the service line and the
// NTMPDriver line of inbox_inf, so replacing it changes the service line alone. If `from` is
// absent, the result is a marker text and not the unchanged input.
static std::string replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  return at == std::string::npos ? "<" + from + " not found>" : text.replace(at, from.size(), to);
}

class InstalledDriverTest : public SimulatedWindowsTest {
protected:
  // Records package INFs at package/<name> as if extracted.
  void record_package(const std::vector<FixtureEntry> &infs) {
    for (const FixtureEntry &inf : infs) {
      write_file("package/" + inf.name, inf.content);
      // The post-increment picks the slot and raises the count in one step, so the INFs keep the
      // order of `infs`. The same index later selects the answer in state.driver_inf_installed.
      state.driver_inf_paths[state.driver_inf_count++] =
          strdup(path("package/" + inf.name).c_str());
    }
  }

  std::string installed_copy(const std::string &package) {
    char *found = find_installed_inf(path("package/" + package).c_str());
    std::string name = found ? found : "<none>";
    free(found);
    return name;
  }
};

TEST_F(InstalledDriverTest, InboxDriverNeedsBothTheServiceAndThePropertyPage) {
  const std::string addreg = "[UsbSerial_AddReg]\nHKR,,NTMPDriver,,usbser.sys\n";
  struct Case {
    const char *what;
    std::string usbser; // "" for no usbser.inf
    // A 1 needs the service binary, the NTMPDriver line and the property page line after it.
    // Moving the NTMPDriver line to the end keeps both lines but gives 0.
    int expected;
  } cases[] = {
      {"Windows 10 usbser.inf", inbox_inf, 1},
      {"service in capitals behind a folder",
       replaced(inbox_inf, "%12%\\usbser.sys", "C:\\WINDOWS\\SYSTEM32\\DRIVERS\\USBSER.SYS"), 1},
      {"property page text in other case",
       replaced(inbox_inf, "MsPorts.dll,SerialPortPropPageProvider",
                "msports.DLL,serialportproppageprovider"),
       1},
      {"property page line first",
       replaced(inbox_inf, "HKR,,NTMPDriver,,usbser.sys\n", "") + "HKR,,NTMPDriver,,usbser.sys\n",
       0},
      {"property page line only", replaced(inbox_inf, "HKR,,NTMPDriver,,usbser.sys\n", ""), 0},
      {"other service binary", replaced(inbox_inf, "usbser.sys\n", "serial.sys\n"), 0},
      {"no AddReg section", replaced(inbox_inf, "[UsbSerial_AddReg]", "[Other]"), 0},
      {"service line too long", replaced(inbox_inf, "%12%", std::string(600, 'x')), 0},
      {"no service section", replaced(inbox_inf, "[UsbSerial_Service_Install]", "[Other]"), 0},
      {"unreadable usbser.inf", "[UsbSerial_AddReg\n", 0},
      {"no usbser.inf", "", 0},
  };
  for (const Case &c : cases) {
    // The row with an empty text writes no file, so without this it would be checked against the
    // usbser.inf of the row before.
    remove(path("windows/inf/usbser.inf").c_str());
    if (!c.usbser.empty())
      write_system_inf("usbser.inf", c.usbser);
    EXPECT_EQ(inbox_serial_driver_present(), c.expected) << c.what;
  }
}

TEST_F(InstalledDriverTest, InstalledCopyIsFoundByVersionTextUnderAnOemName) {
  // The added comment line changes the bytes but not the version text, so a comparison of whole
  // files would miss this copy.
  const std::string same_version = package_inf() + "; reformatted copy\n";
  // Letter case counts in the version text, although it does not in the file name: OEM3.INF is
  // found, and reported as it is spelled on disk.
  const std::string other_case = replaced(package_inf(), "\"Pellix\"", "\"PELLIX\"");
  write_file("package/cdcacm.inf", package_inf());
  struct Case {
    const char *what;
    std::vector<FixtureEntry> system;
    // List order goes by characters and not by number: '1' sorts before '7', so oem10.inf is found
    // before oem7.inf.
    const char *expected;
  } cases[] = {
      {"copy with other bytes, same version", {{"oem3.inf", same_version}}, "oem3.inf"},
      {"upper-case OEM name", {{"OEM3.INF", package_inf()}}, "OEM3.INF"},
      {"oem inside a longer name", {{"phoem.inf", package_inf()}}, "phoem.inf"},
      {"same version under an in-box name", {{"usbport.inf", package_inf()}}, "<none>"},
      {"version differing in case", {{"oem1.inf", other_case}}, "<none>"},
      {"first of two copies in list order",
       {{"oem7.inf", package_inf()}, {"oem10.inf", package_inf()}},
       "oem10.inf"},
      {"unreadable candidates passed over",
       {{"oem1.inf", "[Version\n"}, {"oem2.inf", package_inf()}},
       "oem2.inf"},
      {"no copies", {}, "<none>"},
  };
  for (const Case &c : cases) {
    // Starts each row with an empty folder. An oem3.inf left from the first row would otherwise be
    // found in the row that has only usbport.inf.
    remove_tree(path("windows/inf/"));
    make_dirs(path("windows/inf"));
    for (const FixtureEntry &inf : c.system)
      write_system_inf(inf.name, inf.content);
    EXPECT_EQ(installed_copy("cdcacm.inf"), c.expected) << c.what;
  }
}

TEST_F(InstalledDriverTest, PackageWithoutVersionTextNeverCountsAsInstalled) {
  write_file("package/empty.inf", "[Strings]\nA=b\n");
  // Has the same bytes as the package INF. Two files that both lack a version text must not count
  // as a match.
  write_system_inf("oem0.inf", "[Strings]\nA=b\n");
  EXPECT_EQ(installed_copy("empty.inf"), "<none>");
  // This package INF was never written, and the answer is the same as for one without a version.
  EXPECT_EQ(installed_copy("missing.inf"), "<none>");
}

TEST_F(InstalledDriverTest, WithoutASimulatedSystemNothingIsInstalled) {
  write_system_inf("usbser.inf", inbox_inf);
  write_system_inf("oem0.inf", package_inf());
  write_file("package/cdcacm.inf", package_inf());
  // With the variable set, the files above would give 1 and "oem0.inf", as the earlier tests show.
  // Both answers below therefore depend on the variable alone.
  unsetenv("PELLIXKIT_SIMULATED_WINDOWS");
  EXPECT_EQ(inbox_serial_driver_present(), 0);
  EXPECT_EQ(installed_copy("cdcacm.inf"), "<none>");
}

TEST_F(InstalledDriverTest, CountMissingRecordsEveryAnswer) {
  EXPECT_EQ(count_missing_infs(), 0) << "nothing recorded";
  // cdcacm.inf takes index 0 and other.inf index 1. Only the first has an installed copy at this
  // point.
  record_package({{"cdcacm.inf", package_inf()}, {"other.inf", "[Version]\nSignature=other\n"}});
  write_system_inf("oem4.inf", package_inf());
  // Stands for an answer left by an earlier count. It is a heap string, like the names
  // find_installed_inf returns.
  state.driver_inf_installed[1] = strdup("stale.inf");
  EXPECT_EQ(count_missing_infs(), 1);
  EXPECT_STREQ(state.driver_inf_installed[0], "oem4.inf");
  // A miss must overwrite the old name with null, or other.inf would still look installed.
  EXPECT_EQ(state.driver_inf_installed[1], nullptr);

  write_system_inf("oem5.inf", "[Version]\nSignature=other\n");
  // The second count looks at the folder again, so a copy added since the first one is found.
  EXPECT_EQ(count_missing_infs(), 0);
  EXPECT_STREQ(state.driver_inf_installed[1], "oem5.inf");
}
