// Release detection over the criteria files, the downgrade guard in the walk, the supported list.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <FL/Fl_Text_Buffer.H>

#include "arduino/detect_version.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

// Tests detect_arduino_version, which walks the payload's criteria entries in order and leaves the
// release found in state.version_prefix, and the list of supported releases drawn from the same
// entries. Each test sets its own payload, prepares a folder and compares result, state and log.
// The list is kept in the state once built, so the fixture has to free it between tests, and
// within a test that changes the payload. The last test runs a full detection with real jars,
// taking its checksums from the cksum utility.
static const char CRITERIA[] = "/WINDOWS/directory_criteria.txt";

class DetectVersionTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    create_detection_log();
  }
  void TearDown() override {
    // Both the names and the log are reached only through the state, so they are freed before the
    // base class finishes with it.
    forget_supported_list();
    delete state.detection_log;
    TempDirTest::TearDown();
  }
  // The list is meant to live as long as the process; each test's state does not.
  static void forget_supported_list() {
    // Frees the names but leaves the old pointers in the array; the zero count below is what marks
    // them as gone and makes the next query build the list again.
    for (int i = 0; i < state.supported_version_count; i++)
      free(state.supported_versions[i]);
    state.supported_version_count = 0;
    state.supported_versions_text[0] = '\0';
  }
};

// Builds the whole message expected in the log; shown is the version as printed there, so a file
// holding "2" needs "2.00".
static std::string refusal(const std::string &shown) {
  return "     Pellixkit " + shown +
         " is installed in this copy of Arduino !!!\n"
         "     This installer can not be used to downgrade, because it\n"
         "     is not able to anticipate and delete files added by future\n"
         "     versions.  To downgrade, please extract a fresh copy of\n"
         "     Arduino, then run this installer on the fresh copy.\n";
}

// Both releases would match, and the log must end after the first: no line for 1.6.7 may follow.
// The 1 returned means found and is not an index, as the realistic test below gets 1 for its sixth
// entry.
TEST_F(DetectVersionTest, FolderMatchingTwoReleasesIsTheFirstInPayloadOrder) {
  payload_set({{"1.6.6/hardware/boards.txt", "x"},
               {std::string("1.6.6") + CRITERIA, "dir:lib\n"},
               {std::string("1.6.7") + CRITERIA, "dir:lib\n"}});
  make_dirs(path("lib"));
  ASSERT_EQ(detect_arduino_version(dir().c_str()), 1);
  EXPECT_STREQ(state.version_prefix, "1.6.6");
  EXPECT_EQ(state.version_prefix_len, 5);
  EXPECT_EQ(detection_log_text(), "Directory: " + dir() +
                                      "\n"
                                      "  Checking Arduino 1.6.6:\n"
                                      "    dir: \"lib\"  present\n"
                                      "    Found Arduino 1.6.6\n");
}

TEST_F(DetectVersionTest, RefusedReleaseIsNotTakenAndTheWalkGoesOn) {
  payload_set({{std::string("1.6.6") + CRITERIA, "dir:lib\n"},
               {std::string("1.6.7") + CRITERIA, "dir:lib\n"}});
  // Also creates lib, so both criteria match and only the installed version 2 stands against them.
  write_file("lib/pellixkit.txt", "2");
  // Leaves the result of an earlier detection in the state, to see that a failed one clears both
  // the prefix and its length.
  strcpy(state.version_prefix, "1.0.6");
  state.version_prefix_len = 5;
  EXPECT_EQ(detect_arduino_version(dir().c_str()), 0);
  EXPECT_STREQ(state.version_prefix, "");
  EXPECT_EQ(state.version_prefix_len, 0);
  // The refusal appears once for each matching release, since the walk goes on to 1.6.7 after
  // turning down 1.6.6.
  EXPECT_EQ(detection_log_text(), "Directory: " + dir() +
                                      "\n"
                                      "  Checking Arduino 1.6.6:\n"
                                      "    dir: \"lib\"  present\n"
                                      "    Found Arduino 1.6.6\n" +
                                      refusal("2.00") +
                                      "  Checking Arduino 1.6.7:\n"
                                      "    dir: \"lib\"  present\n"
                                      "    Found Arduino 1.6.7\n" +
                                      refusal("2.00"));
}

TEST_F(DetectVersionTest, LongReleaseNameIsCutTo63InLogAndPrefix) {
  // 76 characters in all, of which the cut keeps the first 6 and 57 of the filler.
  std::string release = "1.6.7-" + std::string(70, 'x');
  std::string cut = release.substr(0, 63);
  // Empty criteria match any folder, so the log goes straight from checking to found.
  payload_set({{release + CRITERIA, ""}});
  ASSERT_EQ(detect_arduino_version(dir().c_str()), 1);
  EXPECT_EQ(std::string(state.version_prefix), cut);
  EXPECT_EQ(state.version_prefix_len, 63);
  EXPECT_EQ(detection_log_text(), "Directory: " + dir() + "\n  Checking Arduino " + cut +
                                      ":\n    Found Arduino " + cut + "\n");
  // The supported list keeps the whole name.
  EXPECT_EQ(std::string(supported_version_name(0)), release);
}

TEST_F(DetectVersionTest, NoCriteriaFilesFindsNothingAndSupportsNothing) {
  // Entries of other names do not make a release, even under a release's folder, so only the
  // directory line is logged.
  payload_set({{"1.6.1/hardware/boards.txt", "x"}, {"1.6.1/WINDOWS/locations.txt", "y"}});
  EXPECT_EQ(detect_arduino_version("/"), 0);
  EXPECT_EQ(detection_log_text(), "Directory: /\n");
  EXPECT_STREQ(supported_versions_text(), "");
  EXPECT_EQ(supported_version_count(), 0);
  // An index without a name gives an empty string and not null, so callers can print it unchecked.
  EXPECT_STREQ(supported_version_name(0), "");
}

TEST_F(DetectVersionTest, ListHoldsTheFirstTwentyMetSorted) {
  std::vector<FixtureEntry> entries;
  // Names are met from 1.0.24 down to 1.0.00, so the first twenty are 24 to 05. Sorted, index 0 is
  // 1.0.05 and index 19 is 1.0.24; the last five met are dropped although they would sort first.
  // The two-digit padding makes byte order agree with number order.
  for (int i = 24; i >= 0; i--) {
    char name[64];
    snprintf(name, sizeof name, "1.0.%02d%s", i, CRITERIA);
    entries.push_back({name, ""});
  }
  payload_set(entries);
  ASSERT_EQ(supported_version_count(), 20);
  for (int i = 0; i < 20; i++) {
    char expected[16];
    snprintf(expected, sizeof expected, "1.0.%02d", i + 5);
    EXPECT_STREQ(supported_version_name(i), expected) << "index " << i;
  }
  // The first index past the end and a negative one are both out of range.
  EXPECT_STREQ(supported_version_name(20), "");
  EXPECT_STREQ(supported_version_name(-1), "");
}

// One payload order of releases and the joined text it must give.
struct SupportedCase {
  const char *what;
  std::vector<std::string> releases; // in payload order; "" stands for a name that is only the mark
  std::string expected;
};

// The text has room for 255 characters. Names of 200 and 53 with the separator fill it exactly;
// with 60 in place of 53 the sum is 262, so the second name is left out whole while the separator
// stays. Order is by bytes, which puts 1.6.10 before 1.6.9.
TEST_F(DetectVersionTest, SupportedTextJoinsSortedNamesWithinItsRoom) {
  const std::string a200(200, 'a'), b53(53, 'b'), b60(60, 'b'), c300(300, 'c');
  const SupportedCase cases[] = {
      {"shipped releases",
       {"1.0.6", "1.6.3", "1.6.5-r5", "1.6.6", "1.6.7"},
       "1.0.6, 1.6.3, 1.6.5-r5, 1.6.6, 1.6.7"},
      {"byte-wise order", {"1.6.9", "1.6.10", "1.0.6"}, "1.0.6, 1.6.10, 1.6.9"},
      {"mark at the very start names no release", {"", "1.6.7"}, "1.6.7"},
      {"exactly 255 characters", {b53, a200}, a200 + ", " + b53},
      {"next name does not fit: ends in the separator", {b60, a200}, a200 + ", "},
      {"first name does not fit", {c300}, ""},
  };
  for (const SupportedCase &c : cases) {
    // Without this every case after the first would be answered from the list already built.
    forget_supported_list();
    std::vector<FixtureEntry> entries = {{"1.6.1/hardware/boards.txt", "x"}};
    for (const std::string &release : c.releases)
      entries.push_back({release + CRITERIA, ""});
    payload_set(entries);
    EXPECT_EQ(std::string(supported_versions_text()), c.expected) << c.what;
  }
}

// One name of 300 characters is listed but does not fit in the text, so an empty text must not be
// taken for a list not yet built. The same pointer afterwards shows that the name was kept.
TEST_F(DetectVersionTest, ListIsBuiltOnceEvenWhenItsTextIsEmpty) {
  payload_set({{std::string(300, 'c') + CRITERIA, ""}});
  ASSERT_EQ(supported_version_count(), 1);
  const char *first = supported_version_name(0);
  EXPECT_STREQ(supported_versions_text(), "");
  EXPECT_EQ(supported_version_count(), 1);
  EXPECT_EQ(supported_version_name(0), first);
}

// A realistic detection: five releases' criteria in payload order, and a
// folder holding Arduino 1.6.7 whose jar members match its checksums.

struct Member {
  const char *jar;
  const char *name;
  std::string content;
};

// @returns "<checksum> <size>" as the cksum utility prints them
static std::string posix_cksum(const std::string &file) {
  // Reading from standard input makes cksum print the two numbers without a file name.
  std::string command = "cksum < '" + file + "'";
  FILE *pipe = popen(command.c_str(), "r");
  unsigned long sum = 0, size = 0;
  int read = pipe ? fscanf(pipe, "%lu %lu", &sum, &size) : 0;
  if (pipe)
    pclose(pipe);
  // The text returned on failure is no valid pair, and the caller checks for it before using the
  // result.
  return read == 2 ? std::to_string(sum) + " " + std::to_string(size) : "cksum failed";
}

// @returns the members that belong in `jar`
static JarMembers members_of(const std::vector<Member> &members, const char *jar) {
  JarMembers in_jar;
  for (const Member &m : members) {
    // Compares the text, since equal literals need not share an address. The members keep their
    // order.
    if (strcmp(m.jar, jar) == 0)
      in_jar.emplace_back(m.name, m.content);
  }
  return in_jar;
}

// pairs[i] holds the numbers for members[i], so both lists must be equally long. The zipcksum
// lines come last, in member order, which is also the order expected in the log.
static std::string criteria_text(const std::vector<Member> &members,
                                 const std::vector<std::string> &pairs) {
  std::string text = "version:lib/version.txt\nfile:arduino.exe\nfile:arduino_debug.exe\n"
                     "file:lib/jssc-2.8.0.jar\n";
  for (size_t i = 0; i < members.size(); i++)
    text +=
        std::string("zipcksum:") + members[i].jar + " " + pairs[i] + " " + members[i].name + "\n";
  return text;
}

TEST_F(DetectVersionTest, RealisticDetectionLogsLineByLine) {
  const std::vector<Member> members = {
      {"lib/pde.jar", "processing/app/Base.class", std::string(4509, 'B')},
      {"lib/pde.jar", "processing/app/Editor.class", "Editor class bytes"},
      {"lib/pde.jar", "processing/app/Sketch.class", std::string(300, 'S') + "ketch"},
      {"lib/arduino-core.jar", "processing/app/BaseNoGui.class", "BaseNoGui"},
      {"lib/arduino-core.jar", "cc/arduino/Compiler.class", std::string(9000, 'c')},
      {"lib/arduino-core.jar", "processing/app/debug/TargetPlatform.class", "TargetPlatform"},
  };
  // The matching pair stands first, in the middle or last among others.
  std::vector<std::string> pairs;
  // With six members each position of the matching pair is used twice: i = 0 and 3 put it first, 1
  // and 4 in the middle, 2 and 5 last. The pair called other has the right size but another
  // checksum, so size alone cannot decide.
  for (size_t i = 0; i < members.size(); i++) {
    // A scratch file for cksum, overwritten on each turn; no criteria line names it.
    write_file("member.bin", members[i].content);
    std::string match = posix_cksum(path("member.bin"));
    ASSERT_NE(match, "cksum failed");
    const std::string other = "12345 " + std::to_string(members[i].content.size());
    pairs.push_back(i % 3 == 0   ? match + " " + other + " 1 2"
                    : i % 3 == 1 ? "1 2 " + match + " " + other
                                 : other + " 1 2 " + match);
  }
  // These pairs are not reached: the version line fails first for the releases that carry them.
  std::vector<std::string> wrong(members.size(), "1 2 3 4 5 6");
  payload_set({{std::string("1.0.6") + CRITERIA,
                "version:lib/version.txt\nfile:arduino.exe\nfile:rxtxSerial.dll\n"},
               {std::string("1.6.3") + CRITERIA, criteria_text(members, wrong)},
               {std::string("1.6.5-r5") + CRITERIA, criteria_text(members, wrong)},
               {std::string("1.6.6") + CRITERIA, criteria_text(members, wrong)},
               {"1.6.7/WINDOWS/locations.txt", "VERSION_SUBDIR=lib/\n"},
               {std::string("1.6.7") + CRITERIA, criteria_text(members, pairs)}});
  write_file("lib/version.txt", "1.6.7\n");
  write_file("arduino.exe", "MZ");
  write_file("arduino_debug.exe", "MZ");
  // Two bytes are enough, as a file: line asks only whether the file is there.
  write_file("lib/jssc-2.8.0.jar", "PK");
  for (const char *jar : {"lib/pde.jar", "lib/arduino-core.jar"})
    ASSERT_EQ(make_jar(path(jar), members_of(members, jar)), 0) << jar;

  ASSERT_EQ(detect_arduino_version(dir().c_str()), 1) << detection_log_text();
  EXPECT_STREQ(state.version_prefix, "1.6.7");
  EXPECT_EQ(state.version_prefix_len, 5);
  std::string expected = "Directory: " + dir() + "\n";
  // The wrong version message ends without a line feed, so "Does not match" follows on the same
  // line. No later criteria line of these releases is logged.
  for (const char *release : {"1.0.6", "1.6.3", "1.6.5-r5", "1.6.6"})
    expected += std::string("  Checking Arduino ") + release +
                ":\n    version: \"lib/version.txt\"  wrong version: 1.6.7    Does not match "
                "Arduino " +
                release + "\n";
  expected += "  Checking Arduino 1.6.7:\n"
              "    version: \"lib/version.txt\"  version matches\n"
              "    file: \"arduino.exe\"  present\n"
              "    file: \"arduino_debug.exe\"  present\n"
              "    file: \"lib/jssc-2.8.0.jar\"  present\n";
  for (const Member &m : members)
    expected +=
        std::string("    java: \"") + m.jar + "\" object: \"" + m.name + "\" checksum match\n";
  expected += "    Found Arduino 1.6.7\n";
  EXPECT_EQ(detection_log_text(), expected);
}
