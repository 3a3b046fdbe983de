// The POSIX stand-in for the Windows setup services: INF reading, the INF
// store, devices, error texts, the private temporary folder, is_admin.

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <string>
#include <vector>

#include "driver/is_admin.h"
#include "driver/setup_api.h"
#include "tests/support/simulated_windows_fixture.h"

// The tests write INF files, device lists and refusal codes into a simulated Windows tree, call
// the setup functions against it and compare the answers. The fixture's helpers turn an answer
// into one string, with a marker in angle brackets for a failure, so a single comparison covers
// both outcomes. An INF must be written before it is opened, and a device list before its set is
// made. Device tests go through enumerate_devices, which does the same for a whole list. Behaviour
// that depends on rights or process exit runs through run_unprivileged or run_then_exit and comes
// back as a status number.
class SetupApiTest : public SimulatedWindowsTest {
protected:
  // Opens an INF written into the system INF folder as `name`.
  HINF open_system_inf(const std::string &name, const std::string &content) {
    // The file must exist before the open below, which gets only the bare name and so looks in the
    // system INF folder.
    write_system_inf(name, content);
    return SetupOpenInfFileA(name.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
  }

  // @returns the value text of `key` in `section`, or "<none>"
  static std::string line_text(HINF inf, const char *section, const char *key) {
    char text[512];
    if (!SetupGetLineTextA(nullptr, inf, section, key, text, sizeof text, nullptr))
      return "<none>";
    return text;
  }

  // @returns the value texts of every line of `section`, joined by " | "
  static std::string section_lines(HINF inf, const char *section) {
    std::string lines;
    INFCONTEXT line;
    char text[512];
    // A null key matches the section's first line whatever its key is, and keyless lines such as
    // those of AddReg are visited too. SetupFindNextLine takes its start from the context and
    // writes the next position back into the same one.
    for (BOOL found = SetupFindFirstLineA(inf, section, nullptr, &line); found;
         found = SetupFindNextLine(&line, &line)) {
      // The context already identifies the line, so the INF, section and key stay null here, the
      // reverse of the lookup in line_text.
      if (!SetupGetLineTextA(&line, nullptr, nullptr, nullptr, text, sizeof text, nullptr))
        return "<unreadable>";
      lines += (lines.empty() ? "" : " | ") + std::string(text);
    }
    return lines;
  }

  // @returns the names SetupGetInfFileListA gives, joined by " "
  static std::string inf_list() {
    DWORD size = 0;
    // The first call passes no buffer and only asks for the size, which covers the names with
    // their terminators and the one that ends the list.
    if (!SetupGetInfFileListA(nullptr, INF_STYLE_WIN4, nullptr, 0, &size))
      return "<failed " + std::to_string(GetLastError()) + ">";
    std::vector<char> names(size);
    if (!SetupGetInfFileListA(nullptr, INF_STYLE_WIN4, names.data(), size, nullptr))
      return "<failed>";
    std::string joined;
    // The names lie one after another, as in "A.INF\0b.inf\0\0". Stepping over a name and its
    // terminator reaches the next one, and an empty name ends the list.
    for (const char *name = names.data(); *name; name += strlen(name) + 1)
      joined += (joined.empty() ? "" : " ") + std::string(name);
    return joined;
  }

  // Copies `source` into the store. @returns the copy's name, or "<error N>"
  static std::string copy_inf(const std::string &source) {
    // On success this receives the full path of the copy, not just its file name.
    char name[260];
    if (!SetupCopyOEMInfA(source.c_str(), nullptr, SPOST_NONE, 0, name, sizeof name, nullptr,
                          nullptr))
      return "<error " + std::to_string(GetLastError()) + ">";
    return name;
  }
};

// Each line exercises one parsing rule, and the cases below name them by key. [Version] appears
// twice in different case, and its lines must read as one section. %MFG% is used before [Strings]
// defines it as "mfg", so expansion depends on the whole file and ignores case. Only the AddReg
// part ends its lines with CR LF, to show that no CR gets into the text.
static const char value_inf[] =
    "; comment before any section\n"
    "stray=before sections\n"
    "[Version]\n"
    "Signature=\"$Windows NT$\"\n"
    "Provider=%MFG%\n"
    "[version]  ; the same section again\n"
    "DriverVer = 01/04/2016 , 1.27.0.0   ; trailing comment\n"
    "[Lines]\n"
    "Quoted = \"a, b\" , c\n"
    "Semicolon = \"x;y\" ; comment\n"
    "Doubled = \"say \"\"hi\"\"\"\n"
    "Percent = 100%%\n"
    "Missing = %NOPE%\\usbser.sys\n"
    "Unterminated = \"abc, def\n"
    "Empty =\n"
    "Equals = a=b\n"
    "[AddReg]\r\n"
    "HKR,,EnumPropPages32,,\"MsPorts.dll,SerialPortPropPageProvider\"\r\n"
    "[Strings]\n"
    "mfg = \"Pellix Inc\"\n";

TEST_F(SetupApiTest, ValueTextFollowsTheInfRules) {
  HINF inf = open_system_inf("value.inf", value_inf);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  struct Case {
    const char *section;
    const char *key;
    const char *expected;
  } cases[] = {
      {"Version", "signature", "$Windows NT$"},
      {"VERSION", "Provider", "Pellix Inc"},
      {"version", "DriverVer", "01/04/2016,1.27.0.0"},
      {"Lines", "quoted", "a, b,c"},
      {"Lines", "Semicolon", "x;y"},
      {"Lines", "Doubled", "say \"hi\""},
      {"Lines", "Percent", "100%"},
      {"Lines", "Missing", "%NOPE%\\usbser.sys"},
      {"Lines", "Unterminated", "abc, def"},
      {"Lines", "Empty", ""},
      {"Lines", "Equals", "a=b"},
      {"Lines", "Absent", "<none>"},
      {"Nowhere", "Signature", "<none>"},
      {"Version", "stray", "<none>"},
  };
  // Lookups ignore the case of sections and keys. Blanks around commas go, but those inside quotes
  // stay, so "a, b" , c reads as a, b,c. An unknown string key stays as written, and an unclosed
  // quote runs to the end of its line.
  for (const Case &c : cases)
    EXPECT_EQ(line_text(inf, c.section, c.key), c.expected) << c.section << "/" << c.key;
  // The three lines come from both Version sections in file order, and "stray" is not among them
  // because it stands before any section.
  EXPECT_EQ(section_lines(inf, "Version"), "$Windows NT$ | Pellix Inc | 01/04/2016,1.27.0.0");
  // A line without a key gives its whole text. The quotes are removed, so the comma inside them
  // can no longer be told from the separators.
  EXPECT_EQ(section_lines(inf, "addreg"),
            "HKR,,EnumPropPages32,,MsPorts.dll,SerialPortPropPageProvider");
  SetupCloseInfFile(inf);
}

TEST_F(SetupApiTest, LineTextNeedsRoomForItsTerminator) {
  HINF inf = open_system_inf("value.inf", value_inf);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  // Four bytes hold "100%" but not its terminator, so the call must fail with 122 and ask for 5.
  // Exactly 5 bytes are then enough.
  char text[8];
  DWORD needed = 0;
  EXPECT_FALSE(SetupGetLineTextA(nullptr, inf, "Lines", "Percent", text, 4, &needed));
  EXPECT_EQ(GetLastError(), 122u);
  EXPECT_EQ(needed, 5u);
  EXPECT_TRUE(SetupGetLineTextA(nullptr, inf, "Lines", "Percent", text, 5, nullptr));
  EXPECT_STREQ(text, "100%");
  SetupCloseInfFile(inf);
}

TEST_F(SetupApiTest, BadInfFilesAreAnswersNotCrashes) {
  std::string garbage;
  // The fixed seed makes the same garbage on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps without undefined behaviour, and bits 16 to 23 of each step give one byte,
  // which may be NUL.
  unsigned seed = 12345;
  for (int i = 0; i < 200000; i++) {
    seed = seed * 1103515245u + 12345u;
    garbage += (char)(seed >> 16);
  }
  std::string long_value(100000, 'x');
  // A directory with an INF name must fail to open just as a missing file does.
  make_dirs(path("windows/inf/folder.inf"));
  struct Case {
    const char *what;
    std::string content; // null-free unless garbage; "<none>" writes no file
    bool opens;
    const char *version_signature; // "<none>" when the line cannot be read
  } cases[] = {
      {"missing file", "<none>", false, ""},
      {"unclosed section name", "[Version\nSignature=x\n", false, ""},
      {"no sections at all", "Signature=x\n", true, "<none>"},
      {"over-long line", "[Version]\nSignature=" + long_value + "\n", true, "<none>"},
      {"NUL ends a line", std::string("[Version]\nSignature=ab\0cd\n", 26), true, "ab"},
      {"empty file", "", true, "<none>"},
  };
  // The cases share one file name, so each must replace or remove what the previous one left. The
  // NUL case gives its length, 26, because a string built from the literal alone would stop after
  // "ab".
  for (const Case &c : cases) {
    if (c.content != "<none>")
      write_system_inf("case.inf", c.content);
    else
      unlink(path("windows/inf/case.inf").c_str());
    HINF inf = SetupOpenInfFileA("case.inf", nullptr, INF_STYLE_WIN4, nullptr);
    // An empty file or one without sections still opens, and only the lookup in it fails. An
    // unclosed section name makes the open itself fail.
    EXPECT_EQ(inf != INVALID_HANDLE_VALUE, c.opens) << c.what;
    if (inf != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(line_text(inf, "Version", "Signature"), c.version_signature) << c.what;
      SetupCloseInfFile(inf);
    }
  }
  EXPECT_EQ(SetupOpenInfFileA("folder.inf", nullptr, INF_STYLE_WIN4, nullptr),
            INVALID_HANDLE_VALUE);
  // Garbage may or may not open; either way every walk ends.
  HINF inf = open_system_inf("garbage.inf", garbage);
  if (inf != INVALID_HANDLE_VALUE) {
    // The result is ignored because garbage has no expected text. What counts is that the loop in
    // section_lines comes to an end.
    section_lines(inf, "Version");
    SetupCloseInfFile(inf);
  }
}

// A 100 KB INF whose 50 KiB string is referenced 16384 times on one line
// once needed 822 MB to open. Each line's text is cut at 8191 characters,
// more than any caller reads, however its keys expand.
TEST_F(SetupApiTest, StringKeysExpandToAtMost8191CharactersPerLine) {
  // The 16384 references to a 51200-character string would expand to 838860800 characters. They
  // stand both as a value and as a key, so both expansions are put to the limit.
  std::string references;
  for (int i = 0; i < 16384; i++)
    references += "%K%";
  std::string big(50 * 1024, 'x');
  HINF inf =
      open_system_inf("bomb.inf", "[Strings]\nK=" + big + "\n[Version]\nSignature=" + references +
                                      "\n" + references + "=keyed\n");
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  // The buffer is larger than the limit, so the length reported below shows the cut made in the
  // INF reader and not one caused by a short buffer.
  std::vector<char> text(20000);
  DWORD needed = 0;
  INFCONTEXT line;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Version", "Signature", &line));
  ASSERT_TRUE(SetupGetLineTextA(&line, nullptr, nullptr, nullptr, text.data(), (DWORD)text.size(),
                                &needed));
  // The size counts the terminator: 8191 characters and one NUL.
  EXPECT_EQ(needed, 8192u);
  EXPECT_EQ(std::string(text.data()), big.substr(0, 8191));
  // Keys are cut the same way, and a cut key is still found.
  EXPECT_EQ(line_text(inf, "Version", big.substr(0, 8191).c_str()), "keyed");
  SetupCloseInfFile(inf);
}

TEST_F(SetupApiTest, OpensPathsDirectlyAndBareNamesInTheSystemFolder) {
  // Both files have the same name and differ only in their signature, so the text read back tells
  // which folder was used.
  write_file("package/cdcacm.inf", "[Version]\nSignature=package\n");
  write_system_inf("cdcacm.inf", "[Version]\nSignature=system\n");
  HINF by_path =
      SetupOpenInfFileA(path("package/cdcacm.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr);
  HINF by_name = SetupOpenInfFileA("cdcacm.inf", nullptr, INF_STYLE_WIN4, nullptr);
  EXPECT_EQ(line_text(by_path, "Version", "Signature"), "package");
  EXPECT_EQ(line_text(by_name, "Version", "Signature"), "system");
  SetupCloseInfFile(by_path);
  SetupCloseInfFile(by_name);
}

TEST_F(SetupApiTest, ListsInfNamesSortedByName) {
  write_system_inf("b.inf", "");
  write_system_inf("A.INF", "");
  write_system_inf("oem1.inf", "");
  write_system_inf("notes.txt", "");
  make_dirs(path("windows/inf/dir.inf"));
  // The extension matches in either case. The text file and the directory dir.inf are left out.
  EXPECT_EQ(inf_list(), "A.INF b.inf oem1.inf");
  char small[4];
  DWORD needed = 0;
  EXPECT_FALSE(SetupGetInfFileListA(nullptr, INF_STYLE_WIN4, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), 122u);
  // The names take 6, 6 and 9 bytes with their terminators, and the list's own terminator makes
  // 22. The joined text has 20 characters, as its two blanks stand for two of the three
  // terminators, hence the 2.
  EXPECT_EQ(needed, strlen("A.INF b.inf oem1.inf") + 2);
}

TEST_F(SetupApiTest, CopiesIntoTheNextFreeOemNameOrAnswersTheExistingCopy) {
  write_file("package/cdcacm.inf", package_inf());
  std::string source = path("package/cdcacm.inf");
  // oem0 and oem2 are taken, so the copy must fill the gap at oem1 and not continue after the
  // highest number.
  write_system_inf("oem0.inf", "another driver");
  write_system_inf("oem2.inf", "a third driver");
  EXPECT_EQ(copy_inf(source), path("windows/inf/oem1.inf"));
  EXPECT_EQ(read_file("windows/inf/oem1.inf"), package_inf());
  EXPECT_EQ(copy_inf(source), path("windows/inf/oem1.inf")) << "same content twice";
  // The second copy added no file, since equal content is answered with the name already in the
  // store.
  EXPECT_EQ(inf_list(), "oem0.inf oem1.inf oem2.inf");

  // Eight bytes cannot hold the full path, so the caller gets error 122 instead of a cut name.
  char name[8];
  EXPECT_FALSE(SetupCopyOEMInfA(source.c_str(), nullptr, SPOST_NONE, 0, name, sizeof name, nullptr,
                                nullptr));
  EXPECT_EQ(GetLastError(), 122u);
  EXPECT_EQ(copy_inf(path("package/missing.inf")), "<error 2>");
}

TEST_F(SetupApiTest, RefusesCopiesWithTheCodeItIsGiven) {
  write_file("package/cdcacm.inf", package_inf());
  const struct {
    const char *file;
    const char *expected;
  } cases[] = {{"5", "<error 5>"}, {"0x78\n", "<error 120>"}, {"garbage", "<error 5>"}};
  for (const auto &c : cases) {
    // Codes may be decimal or hexadecimal, so 0x78 gives 120, and a trailing newline does no harm.
    // Text that is not a number counts as 5.
    refuse_copies(c.file);
    EXPECT_EQ(copy_inf(path("package/cdcacm.inf")), c.expected) << c.file;
  }
  // A refused copy must leave nothing behind in the store.
  EXPECT_EQ(inf_list(), "");
}

TEST_F(SetupApiTest, WithoutASimulatedSystemTheServicesAreMissing) {
  // From here on the calls find no simulated system. Those that need one fail, with 120 wherever
  // the code is checked, while an INF given by its path still opens.
  unsetenv("PELLIXKIT_SIMULATED_WINDOWS");
  write_file("package/cdcacm.inf", package_inf());
  EXPECT_EQ(SetupOpenInfFileA("usbser.inf", nullptr, INF_STYLE_WIN4, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(inf_list(), "<failed 120>");
  EXPECT_EQ(copy_inf(path("package/cdcacm.inf")), "<error 120>");
  EXPECT_EQ(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, PACKAGE_ID,
                                                  path("package/cdcacm.inf").c_str(), 0, nullptr));
  EXPECT_EQ(GetLastError(), 120u);
  HINF inf =
      SetupOpenInfFileA(path("package/cdcacm.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr);
  EXPECT_NE(inf, INVALID_HANDLE_VALUE) << "a package INF on disk still reads";
  SetupCloseInfFile(inf);
}

// One device as the enumeration sees it.
static std::string describe_device(HDEVINFO set, SP_DEVINFO_DATA *device) {
  // The result has the form "[hardware IDs][compatible IDs] state flags", for example "[A;][]
  // absent 33". A property that cannot be read leaves its brackets empty, just like an empty list.
  std::string text;
  for (DWORD property : {SPDRP_HARDWAREID, SPDRP_COMPATIBLEIDS}) {
    char ids[32768];
    DWORD type = 0;
    text += "[";
    if (SetupDiGetDeviceRegistryPropertyA(set, device, property, &type, (BYTE *)ids, sizeof ids,
                                          nullptr) &&
        type == REG_MULTI_SZ)
      for (const char *id = ids; *id; id += strlen(id) + 1)
        text += std::string(id) + ";";
    text += "]";
  }
  // If the flags cannot be read this stays 0, so the text does not tell a failed read from cleared
  // flags.
  DWORD flags = 0;
  SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_CONFIGFLAGS, nullptr, (BYTE *)&flags,
                                    sizeof flags, nullptr);
  ULONG status = 0, problem = 0;
  // Presence is taken from the return code alone. The status and problem values are only there
  // because the call fills them in.
  bool absent = CM_Get_DevNode_Status(&status, &problem, device->DevInst, 0) == CR_NO_SUCH_DEVNODE;
  return text + (absent ? " absent " : " present ") + std::to_string(flags);
}

static std::vector<std::string> enumerate_devices() {
  std::vector<std::string> seen;
  HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE)
    return {"<no set>"};
  SP_DEVINFO_DATA device;
  for (DWORD i = 0;; i++) {
    // The size is set before each call because the setup API uses it to check which structure the
    // caller passes.
    device.cbSize = sizeof device;
    // The first index that fails ends the walk, so a list is read only as far as its entries can
    // be enumerated without a gap.
    if (!SetupDiEnumDeviceInfo(set, i, &device))
      break;
    seen.push_back(describe_device(set, &device));
  }
  SetupDiDestroyDeviceInfoList(set);
  return seen;
}

TEST_F(SetupApiTest, EnumeratesDevicesWithTheirIdsStatusAndFlags) {
  write_devices("# instance\tstate\tflags\thardware\tcompatible\n"
                "USB\\VID_1\\1\tpresent\t0x1\tUSB\\VID_1&PID_2;USB\\VID_1\tUSB\\Class_02\n"
                "\n"
                "USB\\VID_3\\1\tabsent\t64\t\tUSB\\Class_02;;USB\\Class_0A\n"
                "broken line without tabs\n"
                "USB\\VID_4\\1\tsometimes\t0\tA\tB\n"
                "USB\\VID_5\\1\tabsent\t0xZZ\tA\tB\n");
  // Only two lines are devices. The comment, the blank line, the line without tabs, the unknown
  // state and the malformed number 0xZZ are skipped. Flags may be hexadecimal or decimal, and the
  // empty ID between two semicolons is dropped; kept, it would end the ID list early.
  std::vector<std::string> expected = {"[USB\\VID_1&PID_2;USB\\VID_1;][USB\\Class_02;] present 1",
                                       "[][USB\\Class_02;USB\\Class_0A;] absent 64"};
  EXPECT_EQ(enumerate_devices(), expected);
}

TEST_F(SetupApiTest, MissingOrEmptyDeviceListsHaveNoDevices) {
  // No device list has been written yet, so this checks the missing file, and the second check the
  // empty one.
  EXPECT_TRUE(enumerate_devices().empty());
  write_devices("");
  EXPECT_TRUE(enumerate_devices().empty());
}

TEST_F(SetupApiTest, WritingConfigFlagsRewritesTheDeviceList) {
  write_devices("A\\1\tabsent\t0x1\tA\t\nB\\1\tpresent\t0\tB\tX;Y\n");
  HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA device;
  device.cbSize = sizeof device;
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &device));
  DWORD flags = 0x21;
  EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyA(set, &device, SPDRP_CONFIGFLAGS, (BYTE *)&flags,
                                                sizeof flags));
  SetupDiDestroyDeviceInfoList(set);
  // 0x21 reads back as 33. The second enumeration makes a new set, so it sees what was stored, and
  // the other device must come through unchanged.
  std::vector<std::string> expected = {"[A;][] absent 33", "[B;][X;Y;] present 0"};
  EXPECT_EQ(enumerate_devices(), expected);
}

TEST_F(SetupApiTest, AFailedFlagWriteIsReportedAndLeavesTheListWhole) {
  write_devices("A\\1\tabsent\t0x1\tA\t\n");
  // The folder is given away so that the unprivileged run can reach it. Mode 0555 then forbids
  // creating or replacing files in it, a limit that root would not feel.
  give_to_nobody(dir());
  chmod(path("windows").c_str(), 0555);
  int status = run_unprivileged([] {
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device;
    device.cbSize = sizeof device;
    DWORD flags = 0x21;
    if (set == INVALID_HANDLE_VALUE || !SetupDiEnumDeviceInfo(set, 0, &device))
      return 2;
    BOOL written = SetupDiSetDeviceRegistryPropertyA(set, &device, SPDRP_CONFIGFLAGS,
                                                     (BYTE *)&flags, sizeof flags);
    SetupDiDestroyDeviceInfoList(set);
    // 0 means that the write failed with error 5 as expected, 1 that it succeeded and 3 that it
    // failed with another code; 2 above means that no device was found. The code is read after the
    // set is destroyed, so that call must leave it alone.
    return written ? 1 : GetLastError() == 5 ? 0 : 3;
  });
  chmod(path("windows").c_str(), 0755);
  EXPECT_EQ(status, 0);
  // The old list must still be there byte for byte, neither emptied nor half rewritten.
  EXPECT_EQ(read_file("windows/devices.txt"), "A\\1\tabsent\t0x1\tA\t\n");
}

TEST_F(SetupApiTest, ThousandsOfDevicesEnumerate) {
  std::string lines;
  for (int i = 0; i < 5000; i++)
    lines += "USB\\VID_" + std::to_string(i) + "\\1\tpresent\t0\tUSB\\VID_" + std::to_string(i) +
             "\tUSB\\Class_FF\n";
  write_devices(lines);
  EXPECT_EQ(enumerate_devices().size(), 5000u);
}

TEST_F(SetupApiTest, UpdateSucceedsOnlyForAPresentDeviceCarryingTheId) {
  write_file("package/cdcacm.inf", package_inf());
  std::string inf = path("package/cdcacm.inf");
  const struct {
    const char *devices;
    bool updated;
  } cases[] = {
      {"A\\1\tpresent\t0\tUSB\\VID_1\t" PACKAGE_ID "\n", true},
      {"A\\1\tpresent\t0\tusb\\class_02&subclass_02&prot_01\t\n", true},
      {"A\\1\tabsent\t0\t" PACKAGE_ID "\t\n", false},
      {"A\\1\tpresent\t0\tUSB\\Class_02\tUSB\\Class_02&SubClass_02\n", false},
      {"", false},
  };
  // The ID may stand in the hardware or the compatible list and in another case. An absent device
  // does not count, nor does one whose ID is only the beginning of the wanted one.
  for (const auto &c : cases) {
    write_devices(c.devices);
    EXPECT_EQ(UpdateDriverForPlugAndPlayDevicesA(nullptr, PACKAGE_ID, inf.c_str(), 0, nullptr) != 0,
              c.updated)
        << c.devices;
  }
}

TEST_F(SetupApiTest, ErrorCodesHaveTheirSystemTexts) {
  char text[800];
  // The returned length leaves out the terminator, and the text ends without a line break. An
  // unknown code gives length 0.
  ASSERT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, text, sizeof text, nullptr),
            strlen("Access is denied."));
  EXPECT_STREQ(text, "Access is denied.");
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 120, 0, text, sizeof text, nullptr),
            0u);
  EXPECT_STREQ(text, "This function is not supported on this system.");
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, text, sizeof text, nullptr),
      0u);
}

TEST_F(SetupApiTest, TemporaryFolderIsPrivateToTheProcess) {
  char folder[1024];
  DWORD length = GetTempPathA(sizeof folder, folder);
  ASSERT_GT(length, 0u);
  std::string made(folder);
  EXPECT_EQ(made.back(), '/');
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(made.rfind(path("tmp/pellixkit-"), 0), 0u) << made;
  struct stat info;
  ASSERT_EQ(lstat(folder, &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(GetTempPathA(sizeof folder, folder), length);
  EXPECT_EQ(made, folder) << "once per process";
  // The answer to a short buffer includes the terminator, one more than the length returned on
  // success.
  EXPECT_EQ(GetTempPathA(4, folder), length + 1) << "a short buffer asks for more";

  // A folder that has gone, or that someone replaced, is not reused.
  rmdir(made.c_str());
  // A link now takes the place of the removed folder. Its name is passed without the final slash,
  // since symlink cannot create a name that ends in one.
  ASSERT_EQ(symlink(path("tmp").c_str(), made.substr(0, made.size() - 1).c_str()), 0);
  ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
  EXPECT_NE(made, folder);
  ASSERT_EQ(lstat(folder, &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Runs `body` in a child process that then ends with exit(), as the
// installer ends, so that its exit handlers run.
// @returns the child's exit status, or -1
static int run_then_exit(const std::function<int()> &body) {
  // The child inherits unwritten stdio buffers, and exit flushes them, so without this flush
  // pending output would appear twice.
  fflush(NULL);
  pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0)
    exit(body());
  int status = 0;
  // A child killed by a signal has no exit status and counts as -1, like a failed fork or wait.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

TEST_F(SetupApiTest, TemporaryFolderGoesWithEverythingInItWhenTheProcessExits) {
  write_file("outside/keep", "kept");
  int status = run_then_exit([this] {
    char folder[1024];
    if (!GetTempPathA(sizeof folder, folder))
      return 2;
    // The test's own folder is cut off the front because write_file and path take names relative
    // to it.
    std::string made = std::string(folder).substr(dir().size());
    write_file(made + "cdcacm.inf", "INF");
    write_file(made + "sub/cdcacm.cat", "CAT");
    // A link is removed, not followed.
    return symlink(path("outside").c_str(), path(made + "link").c_str()) == 0 ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  // The exit handlers have finished once the child has been waited for, so anything still in tmp
  // was missed by the clean-up.
  for (const auto &left : std::filesystem::directory_iterator(path("tmp")))
    ADD_FAILURE() << left.path() << " is left";
  EXPECT_EQ(read_file("outside/keep"), "kept");
}

TEST_F(SetupApiTest, ForkedChildLeavesItsParentsTemporaryFolder) {
  char folder[1024];
  // The folder is made before the fork, so the child inherits the exit handlers and the knowledge
  // of it. Its exit must still leave the folder to the parent.
  ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
  EXPECT_EQ(run_then_exit([] { return 0; }), 0);
  struct stat info;
  EXPECT_EQ(stat(folder, &info), 0) << folder;
}

TEST_F(SetupApiTest, AdministratorMeansTheSuperuser) {
  EXPECT_EQ(is_admin(), geteuid() == 0 ? 1 : 0);
  // Only root can show both answers, by giving up its rights for the second call. For any other
  // user the first comparison has already covered the answer 0.
  if (geteuid() == 0) {
    EXPECT_EQ(run_unprivileged([] { return is_admin(); }), 0);
  }
}
