// Version text of INF files, and the ID-list and case-blind string tests.

#include <string>

#include "driver/inf_text.h"
#include "tests/support/simulated_windows_fixture.h"

// Each test checks the exact text or offset that the INF and string helpers return. The version
// tests write an INF through the fixture and read it back by bare name, and the string tests call
// their helpers directly on literals, so they need no fixture.
class InfTextTest : public SimulatedWindowsTest {
protected:
  // @returns the version text of `content` written as a system INF, with its length checked
  std::string version_of(const std::string &content) {
    write_system_inf("case.inf", content);
    char text[INF_VERSION_SIZE];
    int length = read_inf_version("case.inf", text);
    EXPECT_EQ(length, (int)strlen(text));
    return text;
  }
};

TEST_F(InfTextTest, VersionTextJoinsTheVersionLinesWithoutSeparators) {
  // One byte more than the buffer can hold beside its terminator, so this line cannot fit even in
  // an empty buffer. The case using it expects "ac": the long line is dropped whole and reading
  // goes on to C.
  std::string too_long(INF_VERSION_SIZE, 'x');
  struct Case {
    const char *what;
    std::string content;
    const char *expected;
  } cases[] = {
      {"payload INF", package_inf(),
       "$Windows NT$Ports{4D36E978-E325-11CE-BFC1-08002BE10318}Pellix01/04/2016,1.27.0.0"
       "cdcacm.cat"},
      {"ab then c", "[Version]\nA=ab\nB=c\n", "abc"},
      {"a then bc", "[version]\nX=a\nY=bc\n", "abc"},
      {"line too long is skipped", "[Version]\nA=a\nB=" + too_long + "\nC=c\n", "ac"},
      {"no Version section", "[Strings]\nA=b\n", ""},
      {"unclosed section line", "[Version\nA=b\n", ""},
      {"missing Strings key", "[Version]\nProvider=%NOBODY%\n", "%NOBODY%"},
      {"line without =", "[Version]\nplain,  words\n", "plain,words"},
  };
  for (const Case &c : cases) {
#ifdef _WIN32
    // Windows opens an INF only when its [Version] names a signature.
    if (c.content.find("$Windows NT$") == std::string::npos)
      continue;
#endif
    EXPECT_EQ(version_of(c.content), c.expected) << c.what;
  }
}

TEST_F(InfTextTest, VersionTextFillsTheBufferToTheLastByte) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows opens no INF without a signature, whose text would not fill the buffer";
#endif
  // The first value leaves room for one character and the terminator. "b" takes it, giving
  // INF_VERSION_SIZE - 1 characters, and "cc" is then left out whole, not cut.
  std::string first(INF_VERSION_SIZE - 2, 'a');
  EXPECT_EQ(version_of("[Version]\nA=" + first + "\nB=b\nC=cc\n"), first + "b");
}

TEST_F(InfTextTest, UnreadableInfHasNoVersionText) {
  // Filled beforehand so that the empty text below proves a failed read clears the buffer.
  char text[INF_VERSION_SIZE] = "stale";
  EXPECT_EQ(read_inf_version("missing.inf", text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(read_inf_version(path("nowhere/cdcacm.inf").c_str(), text), 0);
}

TEST(InfStrings, MultiSzContainsComparesWholeEntriesIgnoringCase) {
  // The written \0 ends the second entry and the literal's own terminator ends the list.
  static const char ids[] = "USB\\VID_16C0\0usb\\class_02&subclass_02&prot_01\0";
  // Two null bytes, a list without entries: even the empty text must not match its end.
  static const char empty[] = "\0";
  struct Case {
    const char *list;
    const char *text;
    int expected;
  } cases[] = {
      {ids, PACKAGE_ID, 1},    {ids, "USB\\VID_16c0", 1},
      {ids, "USB\\VID_16", 0}, {ids, "USB\\Class_02&SubClass_02&Prot_01&X", 0},
      {empty, "", 0},          {empty, PACKAGE_ID, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(multi_sz_contains(c.list, c.text), c.expected) << c.text;
}

TEST(InfStrings, FindNocaseGivesTheFirstPosition) {
  struct Case {
    const char *text;
    const char *pattern;
    int expected; // offset, -1 for null
  } cases[] = {
      {"OEM12.INF", "oem", 0},
      {"phoemix.inf", "oem", 2},
      {"C:\\WINDOWS\\%12%\\USBSER.SYS", "usbser.sys", 16},
      {"usbser.sy", "usbser.sys", -1},
      {"machine.inf", "oem", -1},
      {"abc", "", 0},
      {"", "", -1},
      {"", "a", -1},
  };
  for (const Case &c : cases) {
    const char *found = find_nocase(c.text, c.pattern);
    // A null result becomes -1 before any subtraction. An empty pattern is found at 0 in "abc" but
    // not in "".
    EXPECT_EQ(found ? (int)(found - c.text) : -1, c.expected) << c.text << " / " << c.pattern;
  }
}
