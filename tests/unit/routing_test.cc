// Routing each payload entry: the rules in order, and how entries fail.

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <FL/Fl_Check_Browser.H>

#include "app/layout.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "install/routing.h"
#include "libraries/library_page.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/release_locations.h"
#include "tests/support/temp_dir.h"

// Runs install_entry on entries of a small payload and compares the whole Arduino folder before
// and after. Each test builds a fresh folder with two jars, sets the release in the shared state
// and takes a snapshot of the files. The main test then edits that snapshot into the expected
// result and compares it with what is on disk, so a stray file shows up as well as a missing one.
// Ticked libraries reach the routing through a check browser that the fixture puts into the same
// state. The remaining tests cover bad indexes, a failed delete and names that are too long.
static const char MANIFEST[] = "Manifest-Version: 1.0\n";
// These bytes differ from the Base.class of both releases, so a patch that left the old member in
// place would be noticed.
static const char OLD_BASE[] = "old Base.class";

// A payload laid out as the installer carries it, small.
static std::vector<FixtureEntry> fixture_entries(void) {
  // Erasing from the key's position removes everything to the end of the text, so release 0022 has
  // no examples folder and whatever follows that key is gone too. The row that routes an example
  // for 0022 relies on this to fail.
  std::string locations_0022 = LOCATIONS_1_0_6;
  locations_0022.erase(locations_0022.find("EXAMPLES_SUBDIR"));
  // Order matters for the names with an arrow, which carry no bytes and refer to another entry.
  // The g++ entry comes after the c++ entry it points to and is expected to be written; the cpp
  // entry comes before its gcc entry and is expected to fail. Short.h and Long.h differ from the
  // obsolete marker in Obsolete.h only by a missing newline and an added carriage return, and both
  // must be installed as ordinary files.
  return {
      {"pellix.exe", "MZ pellix"},
      {"pellix_reboot.exe", "MZ reboot"},
      {"diskforge.exe", "MZ diskforge"},
      {"pellix.app/Contents/MacOS/pellix", "Mach-O"},
      {"pellixtool.exe", "MZ not ours"},
      {"arm/bin/arm-none-eabi-c++.exe", "MZ c++"},
      {"arm/bin/arm-none-eabi-g++.exe --> arm/bin/arm-none-eabi-c++.exe", ""},
      {"arm/bin/arm-none-eabi-cpp.exe --> arm/bin/arm-none-eabi-gcc.exe", ""},
      {"arm/bin/arm-none-eabi-gcc.exe", "MZ gcc"},
      {"arm-none-eabi/lib/libc.a", "!<arch>"},
      {"avrpellix/bin/avr-size.exe", "MZ size"},
      {"cdcacm.cat", "CAT"},
      {"cdcacm.inf", "[Version]"},
      {"1.0.6/keywords.txt", "keywords 1.0.6"},
      {"1.0.6/WINDOWS/directory_criteria.txt", "lib/version.txt"},
      {"1.0.6/WINDOWS/locations.txt", LOCATIONS_1_0_6},
      {"1.0.6/WINDOWS/pde.jar/processing/app/Base.class", "Base 1.0.6"},
      {"1.0.6/WINDOWS/arduino-core.jar/cc/arduino/Core.class", "Core 1.0.6"},
      {"1.0.6/WINDOWS/pde.jar.1.26", "PK old jar"},
      {"0022/WINDOWS/locations.txt", locations_0022},
      {"1.6.7/WINDOWS/directory_criteria.txt", "lib/version.txt"},
      {"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6},
      {"1.6.7/WINDOWS/pde.jar/processing/app/Base.class", "Base 1.6.7"},
      {"1.6.7/WINDOWS/pde.jar/META-INF/MANIFEST.MF", "Manifest-Version: 2.0\n"},
      {"1.6.7/WINDOWS/arduino-core.jar/cc/arduino/packages/MonitorFactory.class", "Monitor"},
      {"1.6.7/WINDOWS/arduino-core.jar.1.27-beta1", "PK whole jar"},
      {"1.6.7/WINDOWS/rxtx.jar/gnu/io/Port.class", "Port"},
      {"1.6.7/libraries/Servo/Servo.cpp", "Servo 1.6.7"},
      {"1.0.6/libraries/Servo/Servo.cpp", "Servo 1.0.6"},
      {"1.6.7/examples/01.Basics/Blink/Blink.ino", "Blink"},
      {"1.6.7/processing/app/Preferences.java", "class Preferences {}"},
      {"examples/Pellix/Serial/EchoBoth/EchoBoth.pde", "EchoBoth"},
      {"cores/keywords.txt", "core keywords"},
      {"cores/pellix3/avr/wdt.h", "wdt"},
      {"cores/pellix/Udp.h", "Udp"},
      {"cores/pellix/Obsolete.h", "// this file no longer used\n"},
      {"cores/pellix/Short.h", "// this file no longer used"},
      {"cores/pellix/Long.h", "// this file no longer used\r\n"},
      {"cores/stray.h", "stray"},
      {"libraries/AccelStepper/AccelStepper.h", "AccelStepper"},
      {"libraries/AccelStepper.txt", "Moves steppers."},
      {"libraries/Bounce/Bounce.h", "Bounce"},
      {"libraries/Unlisted/Unlisted.h", "Unlisted"},
      {"armlib/libarm_cortexM4l_math.a", "!<arch> math"},
      {"final.png", "PNG"},
      {"1.6.7/boards.txt", "boards 1.6.7"},
      {"1.6.7/platform.txt", "platform 1.6.7"},
      {"1.6.7/keywords.txt", "keywords 1.6.7"},
      {"1.6.7/keywords_pellix.txt", "pellix keywords"},
      {"1.6.7/theme.txt", "theme"},
      {"1.6.7/patch_command.txt", "patch notes"},
      {"1.0.6/boards.txt", "boards 1.0.6"},
      {"1.6.1/boards.txt", "boards 1.6.1"},
      {"pellixkit.txt", "1.27"},
  };
}

static void set_release(const char *prefix) {
  // Text and length are separate fields and must change together, or a lookup would see the new
  // name with the old length.
  snprintf(state.version_prefix, sizeof state.version_prefix, "%s", prefix);
  state.version_prefix_len = (int)strlen(prefix);
}

// @returns every file below `root` with its bytes
static std::map<std::string, std::string> folder_files(const std::string &root) {
  // Keys are paths relative to the root, cut off by length, so the root must end with a slash:
  // below "/t/row0/" the file "/t/row0/lib/pde.jar" becomes "lib/pde.jar". Only regular files are
  // listed; an empty folder left behind by a failed install does not show in a comparison.
  std::map<std::string, std::string> files;
  for (const auto &item : std::filesystem::recursive_directory_iterator(root)) {
    if (item.is_regular_file())
      files[item.path().generic_string().substr(root.size())] = file_bytes(item.path().string());
  }
  return files;
}

// @returns the bytes of the entry named `name`
static std::string entry_bytes(const char *name) {
  // The index is used unchecked, so the name must be in the current table. Taking the size from
  // the table keeps zero bytes within the entry.
  int index = payload_find(name);
  return std::string((const char *)payload.data[index], payload.sizes[index]);
}

// @returns `members` with `member` holding `bytes`, replaced or added
static JarMembers with_member(JarMembers members, const std::string &member,
                              const std::string &bytes) {
  auto found = std::find_if(members.begin(), members.end(),
                            [&](const auto &item) { return item.first == member; });
  if (found != members.end())
    found->second = bytes;
  else
    members.emplace_back(member, bytes);
  // A jar comparison is between ordered lists, so an added member has to move from the end to its
  // sorted place before the result can equal the members read back.
  std::sort(members.begin(), members.end());
  return members;
}

class RoutingTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    payload_set(fixture_entries());
    browser = new Fl_Check_Browser(LAYOUT_XYWH(LIBRARY_LIST));
    browser->add("AccelStepper");
    browser->add("Bounce");
    state.library_browser = browser;
    state.library_choice = &browser_library_choice;
  }
  void TearDown() override {
    delete browser;
    TempDirTest::TearDown();
  }

  // Ticks exactly the library `name` ("" for none).
  void tick_only(const char *name) {
    // Clearing first keeps the tick of an earlier row from leaking into this one. An index of 0
    // means the name is not in the list, and browser items count from 1, so an empty name leaves
    // everything unticked.
    browser->check_none();
    if (library_index(name))
      browser->checked(library_index(name), 1);
  }

  // A fresh Arduino folder holding its two jars.
  std::string arduino_folder(const std::string &rel) {
    // The argument must end with a slash, since file names are appended to the result directly.
    std::string root = path(rel);
    make_dirs(root + "lib/");
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. This jar already has Base.class, so patching it replaces a member.
    EXPECT_EQ(make_jar(root + "lib/pde.jar", {{"META-INF/MANIFEST.MF", MANIFEST},
                                              {"processing/app/Base.class", OLD_BASE}}),
              0);
    // With nothing but a manifest inside, this jar covers the other case, where patching adds a
    // new member.
    EXPECT_EQ(make_jar(root + "lib/arduino-core.jar", {{"META-INF/MANIFEST.MF", MANIFEST}}), 0);
    return root;
  }

  Fl_Check_Browser *browser = nullptr;
};

// The outcome selects how the snapshot taken before the call is edited into the expected folder,
// and decides how the target and detail of a row are read.
enum Outcome {
  WRITTEN, // `target` holds the bytes of `detail` (or of the entry itself when null)
  PATCHED, // jar `target` holds member `detail` with the entry's bytes
  DELETED, // `target`, present before, is gone
  PASSED,  // the folder is unchanged
  FAILED,  // -1 with message `detail`, the folder unchanged
};

struct RouteCase {
  const char *name;    // entry routed
  const char *release; // detected release
  const char *ticked;  // the one ticked library, "" for none
  Outcome outcome;
  // Null for PASSED and FAILED rows, which leave every file as it was.
  const char *target; // file below the Arduino folder
  // For WRITTEN it names the entry whose bytes are expected, for PATCHED the jar member, for
  // FAILED the full error message.
  const char *detail;
  int antivirus; // antivirus_hint afterwards
};

// Each row routes one entry into a folder of its own. The same entry often appears under several
// releases, because the release decides the place: cores/keywords.txt ends up in
// hardware/pellix/avr/ for 1.6.7 but in hardware/pellix/ for 1.0.6.
TEST_F(RoutingTest, EachEntryGoesToItsPlace) {
  // Obsolete.h has two rows for the same release: with an earlier copy in the folder it is
  // deleted, and without one the call still succeeds and changes nothing. Udp.h is written for
  // 1.6.7 yet deleted for 0022, although its bytes carry no marker.
  const RouteCase cases[] = {
      // Tool executables, the version marker and the tool chain.
      {"pellix.exe", "1.6.7", "", WRITTEN, "hardware/tools/pellix.exe", nullptr, 1},
      {"pellix_reboot.exe", "1.0.6", "", WRITTEN, "hardware/tools/pellix_reboot.exe", nullptr, 1},
      {"diskforge.exe", "1.6.7", "", WRITTEN, "hardware/tools/diskforge.exe", nullptr, 1},
      {"pellix.app/Contents/MacOS/pellix", "1.6.7", "", WRITTEN,
       "hardware/tools/pellix.app/Contents/MacOS/pellix", nullptr, 1},
      {"pellix.exe", "1.6.1", "", FAILED, nullptr,
       "No install location \"TOOL_SUBDIR\" for \"pellix.exe\".", 1},
      {"pellixtool.exe", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"pellixkit.txt", "1.6.7", "", WRITTEN, "lib/pellixkit.txt", nullptr, 0},
      {"arm/bin/arm-none-eabi-c++.exe", "1.6.7", "", WRITTEN,
       "hardware/tools/arm/bin/arm-none-eabi-c++.exe", nullptr, 0},
      {"arm/bin/arm-none-eabi-g++.exe --> arm/bin/arm-none-eabi-c++.exe", "1.0.6", "", WRITTEN,
       "hardware/tools/arm/bin/arm-none-eabi-g++.exe", "arm/bin/arm-none-eabi-c++.exe", 0},
      {"arm/bin/arm-none-eabi-cpp.exe --> arm/bin/arm-none-eabi-gcc.exe", "1.6.7", "", FAILED,
       nullptr, "internal file reference error!!", 0},
      {"arm-none-eabi/lib/libc.a", "1.6.7", "", WRITTEN, "hardware/tools/arm-none-eabi/lib/libc.a",
       nullptr, 0},
      {"avrpellix/bin/avr-size.exe", "1.6.7", "", WRITTEN,
       "hardware/tools/avrpellix/bin/avr-size.exe", nullptr, 0},
      // The driver package and other releases' entries pass over.
      {"cdcacm.inf", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"cdcacm.cat", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.0.6/keywords.txt", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.6.1/boards.txt", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.6.7/boards.txt", "1.0.6", "", PASSED, nullptr, nullptr, 0},
      // The release's own files.
      {"1.6.7/boards.txt", "1.6.7", "", WRITTEN, "hardware/pellix/avr/boards.txt", nullptr, 0},
      {"1.0.6/boards.txt", "1.0.6", "", WRITTEN, "hardware/pellix/boards.txt", nullptr, 0},
      {"1.6.7/platform.txt", "1.6.7", "", WRITTEN, "hardware/pellix/avr/platform.txt", nullptr, 0},
      {"1.6.7/keywords.txt", "1.6.7", "", WRITTEN, "lib/keywords.txt", nullptr, 0},
      {"1.0.6/keywords.txt", "1.0.6", "", WRITTEN, "lib/keywords.txt", nullptr, 0},
      {"1.6.7/keywords_pellix.txt", "1.6.7", "", WRITTEN, "lib/keywords_pellix.txt", nullptr, 0},
      {"1.6.7/theme.txt", "1.6.7", "", WRITTEN, "lib/theme/theme.txt", nullptr, 0},
      {"1.6.7/processing/app/Preferences.java", "1.6.7", "", WRITTEN,
       "src/processing/app/Preferences.java", nullptr, 0},
      {"1.6.7/patch_command.txt", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      // Jar classes; everything else below WINDOWS/ stays in the installer.
      {"1.6.7/WINDOWS/pde.jar/processing/app/Base.class", "1.6.7", "", PATCHED, "lib/pde.jar",
       "processing/app/Base.class", 1},
      {"1.6.7/WINDOWS/arduino-core.jar/cc/arduino/packages/MonitorFactory.class", "1.6.7", "",
       PATCHED, "lib/arduino-core.jar", "cc/arduino/packages/MonitorFactory.class", 1},
      {"1.0.6/WINDOWS/pde.jar/processing/app/Base.class", "1.0.6", "", PATCHED, "lib/pde.jar",
       "processing/app/Base.class", 1},
      {"1.0.6/WINDOWS/arduino-core.jar/cc/arduino/Core.class", "1.0.6", "", FAILED, nullptr,
       "No install location \"ARDUINO_JAR_FILE2\" for "
       "\"1.0.6/WINDOWS/arduino-core.jar/cc/arduino/Core.class\".",
       1},
      {"1.6.7/WINDOWS/pde.jar/META-INF/MANIFEST.MF", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.6.7/WINDOWS/arduino-core.jar.1.27-beta1", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.6.7/WINDOWS/rxtx.jar/gnu/io/Port.class", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"1.6.7/WINDOWS/locations.txt", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      // Cores, and the obsolete files they delete.
      {"cores/keywords.txt", "1.6.7", "", WRITTEN, "hardware/pellix/avr/keywords.txt", nullptr, 0},
      {"cores/keywords.txt", "1.0.6", "", WRITTEN, "hardware/pellix/keywords.txt", nullptr, 0},
      {"cores/pellix3/avr/wdt.h", "1.6.7", "", WRITTEN,
       "hardware/pellix/avr/cores/pellix3/avr/wdt.h", nullptr, 0},
      {"cores/pellix3/avr/wdt.h", "1.0.6", "", WRITTEN, "hardware/pellix/cores/pellix3/avr/wdt.h",
       nullptr, 0},
      {"cores/pellix/Udp.h", "1.6.7", "", WRITTEN, "hardware/pellix/avr/cores/pellix/Udp.h",
       nullptr, 0},
      {"cores/pellix/Udp.h", "0022", "", DELETED, "hardware/pellix/cores/pellix/Udp.h", nullptr, 0},
      {"cores/pellix/Obsolete.h", "1.6.7", "", DELETED,
       "hardware/pellix/avr/cores/pellix/Obsolete.h", nullptr, 0},
      {"cores/pellix/Obsolete.h", "1.6.7", "", PASSED, nullptr, nullptr, 0},
      {"cores/pellix/Short.h", "1.6.7", "", WRITTEN, "hardware/pellix/avr/cores/pellix/Short.h",
       nullptr, 0},
      {"cores/pellix/Long.h", "1.6.7", "", WRITTEN, "hardware/pellix/avr/cores/pellix/Long.h",
       nullptr, 0},
      {"cores/stray.h", "1.6.7", "", FAILED, nullptr,
       "Core file \"cores/stray.h\" is not within a core folder.", 0},
      // Libraries, examples, math libraries.
      {"1.6.7/libraries/Servo/Servo.cpp", "1.6.7", "", WRITTEN,
       "hardware/pellix/avr/libraries/Servo/Servo.cpp", nullptr, 0},
      {"1.0.6/libraries/Servo/Servo.cpp", "1.6.7", "AccelStepper", PASSED, nullptr, nullptr, 0},
      {"examples/Pellix/Serial/EchoBoth/EchoBoth.pde", "1.6.7", "", WRITTEN,
       "examples/Pellix/Serial/EchoBoth/EchoBoth.pde", nullptr, 0},
      {"examples/Pellix/Serial/EchoBoth/EchoBoth.pde", "0022", "", FAILED, nullptr,
       "No install location \"EXAMPLES_SUBDIR\" for "
       "\"examples/Pellix/Serial/EchoBoth/EchoBoth.pde\".",
       0},
      {"armlib/libarm_cortexM4l_math.a", "1.6.7", "", WRITTEN,
       "hardware/tools/arm/arm-none-eabi/lib/libarm_cortexM4l_math.a", nullptr, 0},
      {"1.6.7/examples/01.Basics/Blink/Blink.ino", "1.6.7", "", WRITTEN,
       "examples/01.Basics/Blink/Blink.ino", nullptr, 0},
      {"libraries/AccelStepper/AccelStepper.h", "1.6.7", "AccelStepper", WRITTEN,
       "hardware/pellix/avr/libraries/AccelStepper/AccelStepper.h", nullptr, 0},
      {"libraries/AccelStepper/AccelStepper.h", "1.0.6", "AccelStepper", WRITTEN,
       "libraries/AccelStepper/AccelStepper.h", nullptr, 0},
      {"libraries/AccelStepper/AccelStepper.h", "1.6.7", "Bounce", PASSED, nullptr, nullptr, 0},
      {"libraries/Bounce/Bounce.h", "1.6.7", "Bounce", WRITTEN,
       "hardware/pellix/avr/libraries/Bounce/Bounce.h", nullptr, 0},
      {"libraries/AccelStepper.txt", "1.6.7", "AccelStepper", PASSED, nullptr, nullptr, 0},
      {"libraries/Unlisted/Unlisted.h", "1.6.7", "AccelStepper", PASSED, nullptr, nullptr, 0},
      {"final.png", "1.6.7", "", PASSED, nullptr, nullptr, 0},
  };
  int row = 0;
  for (const RouteCase &c : cases) {
    // The label is built before the row number is raised below, so the row in a failure message
    // and the folder name agree.
    std::string what =
        std::string(c.name) + " for " + c.release + " (row " + std::to_string(row) + ")";
    std::string root = arduino_folder("row" + std::to_string(row++) + "/");
    // The file to be deleted has to exist before the snapshot, or its removal could not be seen.
    // The helper takes paths relative to the temporary folder, so that part is cut from the root.
    if (c.outcome == DELETED)
      write_file(root.substr(dir().size()) + c.target, "installed earlier");
    std::map<std::string, std::string> expected = folder_files(root);
    // The members must be read now, as the call rewrites the jar in place.
    JarMembers jar_before = c.outcome == PATCHED ? jar_members(root + c.target) : JarMembers();
    set_release(c.release);
    tick_only(c.ticked);
    // An error left by an earlier row must not pass for the message of this one.
    state.last_error[0] = '\0';
    state.antivirus_hint = !c.antivirus; // the call must set it either way

    int result = install_entry(held(root), payload_find(c.name));

    EXPECT_EQ(result, c.outcome == FAILED ? -1 : 0) << what << ": " << get_last_error();
    EXPECT_EQ(state.antivirus_hint, c.antivirus) << what;
    std::map<std::string, std::string> files = folder_files(root);
    switch (c.outcome) {
    case WRITTEN:
      // An entry with an arrow in its name is empty itself, so its row gives the entry it points
      // to, and those bytes are expected under the new name. For g++.exe that is "MZ c++".
      expected[c.target] = entry_bytes(c.detail ? c.detail : c.name);
      break;
    case PATCHED:
      // Comparing all members, not just the patched one, shows that the others kept their bytes.
      EXPECT_EQ(jar_members(root + c.target),
                with_member(jar_before, c.detail, entry_bytes(c.name)))
          << what;
      EXPECT_TRUE(unzip_test_passes(root + c.target)) << what;
      // The archive's raw bytes are not predicted here. Its content has been checked by member
      // above, so the actual bytes are taken over and the comparison below covers the other files.
      expected[c.target] = files[c.target];
      break;
    case DELETED:
      expected.erase(c.target);
      break;
    case PASSED:
      break;
    case FAILED:
      EXPECT_STREQ(get_last_error(), c.detail) << what;
      break;
    }
    // Whole maps are compared, so a FAILED or PASSED row, whose snapshot is unedited, proves that
    // nothing was written, changed or removed.
    EXPECT_EQ(files, expected) << what;
  }
}

TEST_F(RoutingTest, IndexOutsideTheTableFails) {
  std::string root = arduino_folder("arduino/");
  std::map<std::string, std::string> before = folder_files(root);
  set_release("1.6.7");
  // The first index is one past the last entry, the nearest wrong value above the range, and -1 is
  // the nearest below it.
  for (int index : {payload.count, -1}) {
    state.last_error[0] = '\0';
    EXPECT_EQ(install_entry(held(root), index), -1) << index;
    EXPECT_STRNE(get_last_error(), "") << index;
  }
  EXPECT_EQ(folder_files(root), before);
}

TEST_F(RoutingTest, ObsoleteFileThatCannotBeDeletedFails) {
  // File permissions do not hold root back, so a delete that is refused can only be staged by
  // running the call as another user.
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  std::string root = arduino_folder("arduino/");
  write_file("arduino/hardware/pellix/avr/cores/pellix/Obsolete.h", "installed earlier");
  set_release("1.6.7");
  int index = payload_find("cores/pellix/Obsolete.h");
  // The folder stays root's: "nobody" can read the file but not delete it.
  int status = run_unprivileged([&] {
    // The result is a number that tells the failures apart: 1 when the call did not fail, 2 when
    // it failed with another message, 0 when both are as expected.
    if (install_entry(held(root), index) != -1)
      return 1;
    return strcmp(get_last_error(),
                  "Unable to delete \"hardware/pellix/avr/cores/pellix/Obsolete.h\".") == 0
               ? 0
               : 2;
  });
  EXPECT_EQ(status, 0);
  // The earlier file must survive with its old bytes, so a failed delete may not empty or
  // overwrite it.
  EXPECT_EQ(read_file("arduino/hardware/pellix/avr/cores/pellix/Obsolete.h"), "installed earlier");
}

TEST_F(RoutingTest, NamesTooLongForTheirBuffersFailWithoutWriting) {
  const std::string long_part(520, 'x');
  // The deep folder makes an entry name of 253 characters, but the path below the Arduino folder
  // has 273, because "cores/" becomes "hardware/pellix/avr/cores/". This name is thus much shorter
  // than the two with 520 characters and gets as far as the delete step before it fails.
  const std::string deep_folder(240, 'd');
  // This replaces the table from SetUp. No gone.h exists in the folder, and a missing obsolete
  // file normally counts as success, so the failure expected for it comes from the length of its
  // name.
  payload_set({
      {"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6},
      {"arm/bin/tool.exe", "MZ tool"},
      {"arm/bin/" + long_part + " --> arm/bin/tool.exe", ""},
      {"cores/" + long_part + "/x.h", "x"},
      {"cores/" + deep_folder + "/gone.h", "// this file no longer used\n"},
  });
  const struct {
    // Positions in the table above, counted from 0; adding or moving an entry there shifts them.
    int index;
    std::string message_start;
  } cases[] = {
      {2, "The name \"arm/bin/xxx"},
      {3, "The name \"cores/xxx"},
      {4, "Unable to delete \"hardware/pellix/avr/cores/ddd"},
  };
  std::string root = arduino_folder("arduino/");
  std::map<std::string, std::string> before = folder_files(root);
  set_release("1.6.7");
  for (const auto &c : cases) {
    EXPECT_EQ(install_entry(held(root), c.index), -1) << payload.names[c.index];
    std::string message = get_last_error();
    // Only the start is compared, which leaves open how much of the long name the message shows.
    EXPECT_EQ(message.substr(0, c.message_start.size()), c.message_start) << message;
  }
  // Checked once after all three calls, so none of them may leave a file under a shortened name.
  EXPECT_EQ(folder_files(root), before);
}
