// A root run of a build without test variables: the caller's PELLIXKIT_*
// variables, TMPDIR and HOME are ignored and the home comes from the
// password database; an unprivileged run takes them. Built with
// core/environment-posix.cc as a build handed to others has it.

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "core/environment.h"
#include "tests/support/temp_dir.h"

// @returns the password database's home folder of `uid`, or ""
static std::string home_of(uid_t uid) {
  struct passwd *entry = getpwuid(uid);
  return entry ? entry->pw_dir : "";
}

class UntrustedEnvironmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "the privileged case needs a run as root";
    setenv("PELLIXKIT_SIMULATED_WINDOWS", "/tmp/attacker-windows", 1);
    setenv("TMPDIR", "/tmp/attacker-tmp", 1);
    setenv("HOME", "/tmp/attacker-home", 1);
    unsetenv("SUDO_UID");
  }
};

TEST_F(UntrustedEnvironmentTest, RootIgnoresTheCallersVariablesAndHome) {
  EXPECT_TRUE(run_is_privileged());
  EXPECT_EQ(caller_variable("PELLIXKIT_SIMULATED_WINDOWS"), nullptr);
  EXPECT_EQ(caller_variable("TMPDIR"), nullptr);
  char home[4096];
  ASSERT_EQ(home_folder(home, sizeof home), 1);
  EXPECT_EQ(std::string(home), home_of(0));
}

TEST_F(UntrustedEnvironmentTest, RootUnderSudoTakesTheHomeOfTheUserItNames) {
  struct passwd *nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const struct {
    std::string sudo_uid;
    std::string home;
  } cases[] = {
      {std::to_string(nobody->pw_uid), nobody->pw_dir},
      {"65534x", home_of(0)}, // not a number: root's own
      {"", home_of(0)},
  };
  for (const auto &c : cases) {
    setenv("SUDO_UID", c.sudo_uid.c_str(), 1);
    char home[4096];
    EXPECT_EQ(home_folder(home, sizeof home), 1) << c.sudo_uid;
    EXPECT_EQ(std::string(home), c.home) << c.sudo_uid;
  }
}

TEST_F(UntrustedEnvironmentTest, AnUnprivilegedRunTakesThem) {
  int status = run_unprivileged([] {
    char home[4096];
    if (run_is_privileged())
      return 1;
    const char *windows = caller_variable("PELLIXKIT_SIMULATED_WINDOWS");
    const char *tmpdir = caller_variable("TMPDIR");
    if (!windows || std::string(windows) != "/tmp/attacker-windows" || !tmpdir ||
        std::string(tmpdir) != "/tmp/attacker-tmp")
      return 2;
    return home_folder(home, sizeof home) == 1 && std::string(home) == "/tmp/attacker-home" ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}
