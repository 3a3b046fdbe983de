// Installing the demo payload into a sample Arduino 1.6.7 when something
// goes wrong: the install stops at the failing entry with its message,
// earlier files stay, the version marker is not written, and every jar is
// still sound with its earlier members.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>

#include <functional>
#include <string>

#include "arduino/detect_version.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "install/routing.h"
#include "install/version_marker.h"
#include "libraries/library_page.h"
#include "payload/payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

static const char *const JARS[] = {"lib/pde.jar", "lib/arduino-core.jar"};

struct FaultCase {
  const char *what;
  std::function<void(const std::string &arduino)> prepare;
  bool unprivileged;          // run the install as "nobody"
  rlim_t size_limit;          // largest file the install may write, or 0
  const char *failing_prefix; // the failing entry's name begins so
  const char *message;        // last_error; %s stands for the Arduino folder
};

class InstallFaultsTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    arduino_ = path("arduino-1.6.7/");
    std::string source = PELLIXKIT_SOURCE_DIR;
    std::string make = "python3 '" + source + "/tools/make_sample_arduino.py' '" + source +
                       "/payload/demo' 1.6.7 '" + arduino_ + "' >/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);
    payload_open();
    create_detection_log();
    ASSERT_EQ(detect_arduino_version(arduino_.c_str()), 1);
    state.library_all_button = new Fl_Round_Button(0, 0, 10, 10);
    state.library_none_button = new Fl_Round_Button(0, 0, 10, 10);
    state.library_browser = new Fl_Check_Browser(0, 0, 10, 10);
    build_library_list();
  }

  void TearDown() override {
    delete state.library_browser;
    delete state.library_all_button;
    delete state.library_none_button;
    delete state.detection_log;
    for (int i = 0; i < state.supported_version_count; i++)
      free(state.supported_versions[i]);
    TempDirTest::TearDown();
  }

  // Installs every entry in order, as the install run does.
  // @returns the index of the failing entry, or payload.count
  int install_all() {
    for (int i = 0; i < payload.count; i++)
      if (payload_wait(i) < 0 || install_entry(held(arduino_), i) < 0)
        return i;
    return payload.count;
  }

  // Runs the install for `c` and writes "index<TAB>last_error" to result.txt,
  // in a child when the case needs other rights or limits.
  void run_case(const FaultCase &c) {
    auto install = [this] {
      signal(SIGXFSZ, SIG_IGN);
      int failed = install_all();
      write_file("result.txt", std::to_string(failed) + "\t" + get_last_error());
      return 0;
    };
    if (!c.unprivileged && !c.size_limit) {
      install();
      return;
    }
    give_to_nobody(dir());
    c.prepare(arduino_); // after the hand-over, so it can take rights back
    rlim_t limit = c.size_limit;
    int status = run_unprivileged([&] {
      if (limit) {
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
      }
      return install();
    });
    ASSERT_EQ(status, 0) << c.what;
  }

  std::string arduino_;
};

TEST_F(InstallFaultsTest, EveryFaultStopsAtItsEntryAndLeavesTheJarsSound) {
  const FaultCase cases[] = {
      {"read-only Arduino folder",
       [](const std::string &a) { EXPECT_EQ(0, chown(a.c_str(), 0, 0)); }, true, 0, "diskforge",
       "Unable to create directory \"%shardware/\". Permission denied."},
      {"directory where a file must go",
       [](const std::string &a) { make_dirs(a + "hardware/pellix/avr/boards.txt/"); }, false, 0,
       "1.6.7/boards.txt", "Unable to write file \"hardware/pellix/avr/boards.txt\"."},
      {"missing jar", [](const std::string &a) { unlink((a + "lib/arduino-core.jar").c_str()); },
       false, 0, "1.6.7/WINDOWS/arduino-core.jar/",
       "Unable to open file \"lib/arduino-core.jar\"."},
      {"jar that is not a zip",
       [](const std::string &a) {
         FILE *jar = fopen((a + "lib/pde.jar").c_str(), "wb");
         fputs("not a zip archive", jar);
         fclose(jar);
       },
       false, 0, "1.6.7/WINDOWS/pde.jar/", "Unable to open file \"lib/pde.jar\"."},
      {"jar folder that cannot be written",
       [](const std::string &a) { EXPECT_EQ(0, chown((a + "lib").c_str(), 0, 0)); }, true, 0,
       "1.6.7/WINDOWS/arduino-core.jar/", NULL},
      {"write cut short by a file size limit", [](const std::string &) {}, false, 1500, "1.6.7/",
       NULL},
  };
  for (const FaultCase &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<JarMembers> before;
    for (const char *jar : JARS)
      before.push_back(jar_members(arduino_ + jar));
    if (!c.unprivileged && !c.size_limit)
      c.prepare(arduino_);
    run_case(c);

    std::string result = read_file("result.txt");
    size_t tab = result.find('\t');
    ASSERT_NE(tab, std::string::npos) << result;
    int failed = atoi(result.c_str());
    std::string message = result.substr(tab + 1);
    ASSERT_LT(failed, payload.count) << "the install did not fail";
    EXPECT_EQ(std::string(payload.names[failed]).rfind(c.failing_prefix, 0), 0u)
        << payload.names[failed];
    if (c.message) {
      char expected[1024];
      snprintf(expected, sizeof expected, c.message, arduino_.c_str());
      EXPECT_EQ(message, expected);
    } else {
      EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(read_file("arduino-1.6.7/lib/pellixkit.txt"), "<missing>");
    // Entries before the failing one stay installed.
    if (failed > 0) {
      ASSERT_EQ(payload_wait(0), 0);
      EXPECT_EQ(read_file("arduino-1.6.7/hardware/tools/diskforge.exe"),
                std::string((const char *)payload.data[0], payload.sizes[0]));
    }
    for (size_t j = 0; j < 2; j++) {
      if (before[j].empty() || read_file(std::string("arduino-1.6.7/") + JARS[j]) == "<missing>")
        continue;
      std::string jar = arduino_ + JARS[j];
      if (jar_members(jar).empty())
        continue; // the case replaced it with a file that is no jar
      EXPECT_TRUE(unzip_test_passes(jar)) << JARS[j];
      // A jar whose rewrite failed keeps exactly its earlier content.
      if (message.rfind(std::string("Unable to write changes to \"") + JARS[j], 0) == 0) {
        EXPECT_EQ(jar_members(jar), before[j]) << JARS[j];
      }
      // Every member it had is still there.
      JarMembers after = jar_members(jar);
      for (const auto &member : before[j]) {
        bool kept = false;
        for (const auto &now : after)
          kept = kept || now.first == member.first;
        EXPECT_TRUE(kept) << JARS[j] << " lost " << member.first;
      }
    }
  }
}

TEST_F(InstallFaultsTest, CompleteInstallWritesTheMarkerLast) {
  ASSERT_EQ(install_all(), payload.count) << get_last_error();
  EXPECT_EQ(read_file("arduino-1.6.7/lib/pellixkit.txt"), "1.27");
  for (const char *jar : JARS)
    EXPECT_TRUE(unzip_test_passes(arduino_ + jar)) << jar;
  // The folder still passes detection, so the installer can run on it again.
  EXPECT_EQ(detect_arduino_version(arduino_.c_str()), 1);
}
