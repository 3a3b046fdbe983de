// simulated_windows_fixture.h -- test fixture: a simulated Windows system for the driver code
//
// Each test gets, below its temporary folder, "windows/" (named by
// PELLIXKIT_SIMULATED_WINDOWS) with an empty system INF folder and no
// devices, and "tmp/" as TMPDIR for the process's private temporary folder.
//
// On Windows the system is the real one (under Wine, the test run's prefix):
// system INFs go into its INF folder and are removed after the test, and
// there is no device list to write.

#ifndef PELLIXKIT_TESTS_SUPPORT_SIMULATED_WINDOWS_FIXTURE_H
#define PELLIXKIT_TESTS_SUPPORT_SIMULATED_WINDOWS_FIXTURE_H

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

#include "core/installer_state.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

class SimulatedWindowsTest : public TempDirTest {
protected:
#ifdef _WIN32
  void TearDown() override {
    forget_driver_package();
    for (const std::string &inf : system_infs_)
      remove(inf.c_str());
    TempDirTest::TearDown();
  }
#else
  void SetUp() override {
    TempDirTest::SetUp();
    make_dirs(path("windows/inf"));
    make_dirs(path("tmp"));
    setenv("PELLIXKIT_SIMULATED_WINDOWS", path("windows").c_str(), 1);
    setenv("TMPDIR", path("tmp").c_str(), 1);
  }

  void TearDown() override {
    forget_driver_package();
    unsetenv("PELLIXKIT_SIMULATED_WINDOWS");
    TempDirTest::TearDown();
  }
#endif

  // The recorded paths and copy names live for the process in the
  // installer; a test frees them before the state is reset.
  static void forget_driver_package() {
    for (int i = 0; i < MAX_DRIVER_INFS; i++) {
      free(state.driver_inf_paths[i]);
      free(state.driver_inf_installed[i]);
      state.driver_inf_paths[i] = nullptr;
      state.driver_inf_installed[i] = nullptr;
    }
    state.driver_inf_count = 0;
  }

#ifdef _WIN32
  // Puts an INF into the system INF folder.
  void write_system_inf(const std::string &name, const std::string &content) {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    ASSERT_TRUE(length > 0 && length < sizeof windows);
    std::string inf = std::string(windows) + "\\inf\\" + name;
    FILE *file = fopen(inf.c_str(), "wb");
    ASSERT_NE(file, nullptr) << inf;
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
    system_infs_.push_back(inf);
  }
#else
  // Puts an INF into the system INF folder.
  void write_system_inf(const std::string &name, const std::string &content) const {
    write_file("windows/inf/" + name, content);
  }

  // Writes the device list, one device per line (tab-separated fields).
  void write_devices(const std::string &lines) const {
    write_file("windows/devices.txt", lines);
  }

  // Makes the simulated system refuse INF copies with `code`.
  void refuse_copies(const std::string &code) const {
    write_file("windows/refuse_copy", code);
  }

  // Makes the simulated system refuse device updates with `code`.
  void refuse_updates(const std::string &code) const {
    write_file("windows/refuse_update", code);
  }
#endif

  // The shipped driver INF.
  static std::string package_inf() {
    return file_bytes(PELLIXKIT_SOURCE_DIR "/payload/demo/cdcacm.inf");
  }

  // Payload of the shipped driver package.
  static void set_package_payload() {
    payload_set({{"cdcacm.inf", package_inf()}, {"cdcacm.cat", "catalog"}});
  }

#ifdef _WIN32
private:
  std::vector<std::string> system_infs_; // INFs this test put into the system INF folder
#endif
};

// The package INF's device ID.
#define PACKAGE_ID "USB\\Class_02&SubClass_02&Prot_01"

#endif
