// Location keys resolved through the detected release's locations.txt.

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/installer_state.h"
#include "install/locations.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/release_locations.h"
#include "tests/support/temp_dir.h"

// Checks how location keys turn into folder names. The fixture fills a payload table with
// locations files for two releases plus some decoys, and location_lookup must answer from the file
// of the release named in the shared state. A release counts as set only when both the prefix text
// and its length are written, which set_release does before the lookups. Later tests replace the
// table with single files of odd text to pin down where the scan stops, and check that results
// share one buffer. The last test covers concat2, which also reuses its buffer.
static void set_release(const char *prefix) {
  snprintf(state.version_prefix, sizeof state.version_prefix, "%s", prefix);
  state.version_prefix_len = (int)strlen(prefix);
}

class LocationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_installer_state();
    // The "wrong/" values are decoys: one sits in another file of a release that has no locations
    // file, the other in a file whose name merely starts like the right one and stands before it
    // in the table. A lookup that matched names loosely would return "wrong/".
    payload_set({
        {"pellix.exe", "MZ"},
        {"1.0.6/keywords.txt", "KEYWORDS"},
        {"1.6.1/keywords.txt", "TOOL_SUBDIR \"wrong/\""},
        {"1.0.6/WINDOWS/directory_criteria.txt", "lib/version.txt"},
        {"1.0.6/WINDOWS/locations.txt", LOCATIONS_1_0_6},
        {"1.6.7/WINDOWS/locations.txt.orig", "TOOL_SUBDIR \"wrong/\""},
        {"1.6.7/WINDOWS/directory_criteria.txt", "lib/version.txt"},
        {"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6},
        {"1.6.1/boards.txt", "BOARDS"},
        {"pellixkit.txt", "1.27"},
    });
  }
};

struct KeyCase {
  const char *release;
  const char *key;
  const char *expected; // null: no value
};

TEST_F(LocationsTest, ReleaseFilesResolveTheirKeys) {
  const KeyCase cases[] = {
      {"1.6.7", "TOOL_SUBDIR", "hardware/tools/"},
      {"1.6.7", "ARMLIB_SUBDIR", "hardware/tools/arm/arm-none-eabi/lib/"},
      {"1.6.7", "LIBRARY_SUBDIR", "hardware/pellix/avr/libraries/"},
      {"1.6.7", "CORES_SUBDIR", "hardware/pellix/avr/cores/"},
      {"1.6.7", "KEYWORDS_SUBDIR", "lib/"},
      {"1.6.7", "VERSION_SUBDIR", "lib/"},
      {"1.6.7", "EXAMPLES_SUBDIR", "examples/"},
      {"1.6.7", "BOARDS_SUBDIR", "hardware/pellix/avr/"},
      {"1.6.7", "ARDUINO_JAR_FILE1", "lib/pde.jar"},
      {"1.6.7", "ARDUINO_JAR_FILE2", "lib/arduino-core.jar"},
      {"1.0.6", "BOARDS_SUBDIR", "hardware/pellix/"},
      {"1.0.6", "LIBRARY_SUBDIR", "libraries/"},
      {"1.0.6", "ARMLIB_SUBDIR", "hardware/tools/arm/arm-none-eabi/lib/"},
      {"1.0.6", "ARDUINO_JAR_FILE1", "lib/pde.jar"},
      {"1.0.6", "ARDUINO_JAR_FILE2", nullptr},
      {"1.0.6", "NO_SUCH_KEY", nullptr},
      {"1.6.1", "TOOL_SUBDIR", nullptr}, // a release without a locations file
  };
  for (const KeyCase &c : cases) {
    set_release(c.release);
    const char *value = location_lookup(c.key);
    std::string row = std::string(c.release) + " " + c.key;
    if (c.expected)
      EXPECT_STREQ(value, c.expected) << row;
    else
      EXPECT_EQ(value, nullptr) << row << " gave " << value;
  }
}

TEST_F(LocationsTest, NothingResolvesWithoutAReleaseOrAKey) {
  set_release("1.6.7");
  EXPECT_EQ(location_lookup(nullptr), nullptr);
  EXPECT_EQ(location_lookup(""), nullptr);
  // The prefix text still reads "1.6.7" here, so the length alone decides that no release is set.
  state.version_prefix_len = 0;
  EXPECT_EQ(location_lookup("BOARDS_SUBDIR"), nullptr);
}

TEST_F(LocationsTest, EachLookupOverwritesTheLastValue) {
  set_release("1.6.7");
  const char *boards = location_lookup("BOARDS_SUBDIR");
  const char *tools = location_lookup("TOOL_SUBDIR");
  // Both pointers are the same, so a caller that needs two values at once must copy the first
  // before the second lookup.
  EXPECT_EQ(boards, tools);
  EXPECT_STREQ(boards, "hardware/tools/");
}

struct ScanCase {
  const char *what;
  std::string content; // the whole locations file
  bool found;          // a value is expected
  std::string value;
};

TEST_F(LocationsTest, ScanOfTheFileText) {
  const std::string long_value(300, 'v');
  const std::string cut_value = long_value.substr(0, 255);
  // The scan takes the first place where the key's text appears, even inside a longer word or a
  // remark, and does not try again further down. Only white space may stand between key and quote.
  // An opening quote at the very end gives an empty string, not null.
  const ScanCase cases[] = {
      {"value cut at 255", "TOOL_SUBDIR \"" + long_value + "\"\n", true, cut_value},
      {"closing quote missing", "TOOL_SUBDIR\t\"hardware/tools/", true, "hardware/tools/"},
      {"closing quote missing, long", "TOOL_SUBDIR\t\"" + long_value, true, cut_value},
      {"every kind of white space", "TOOL_SUBDIR \t\r\n\v\f\"t/\"", true, "t/"},
      {"inside a longer word", "OLD_TOOL_SUBDIR\t\"t/\"\n", true, "t/"},
      {"first occurrence decides", "# TOOL_SUBDIR below\nTOOL_SUBDIR\t\"t/\"\n", false, ""},
      {"no quote after the key", "TOOL_SUBDIR = \"t/\"\n", false, ""},
      {"ends with the key", "TOOL_SUBDIR", false, ""},
      {"ends after the white space", "TOOL_SUBDIR\t\t", false, ""},
      {"ends after the quote", "TOOL_SUBDIR\t\"", true, ""},
      {"shorter than the key", "TOOL", false, ""},
  };
  set_release("1.6.7");
  for (const ScanCase &c : cases) {
    payload_set({{"1.6.7/WINDOWS/locations.txt", c.content}});
    // An exact-size copy lets AddressSanitizer catch a read past the end.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[c.content.size()]);
    // A std::string keeps a zero byte after its text, which would hide a read one byte too far;
    // this copy has none. It must stay alive until the lookup is done, since the table points into
    // it.
    memcpy(exact.get(), c.content.data(), c.content.size());
    payload.data[0] = exact.get();
    const char *value = location_lookup("TOOL_SUBDIR");
    if (!c.found) {
      EXPECT_EQ(value, nullptr) << c.what << " gave " << value;
      continue;
    }
    ASSERT_NE(value, nullptr) << c.what;
    EXPECT_EQ(std::string(value), c.value) << c.what;
  }
}

TEST(Concat2, JoinsIntoOneBufferCutAt4095) {
  EXPECT_STREQ(concat2("1.6.7", "/boards.txt"), "1.6.7/boards.txt");
  std::string half(3000, 'h');
  // The two halves make 6000 characters, of which 4095 are kept. The length is checked first
  // because the next call overwrites the text.
  const char *joined = concat2(half.c_str(), half.c_str());
  EXPECT_EQ(strlen(joined), 4095u);
  EXPECT_EQ(concat2("a", "b"), joined);
}
