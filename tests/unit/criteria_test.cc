// Checking an Arduino folder against a criteria file: every line kind, the
// log texts, malformed lines, damaged jars, and names that are no plain file.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <FL/Fl_Text_Buffer.H>

#include "arduino/cksum.h"
#include "arduino/criteria.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

// Exercises check_criteria() by writing a small Arduino folder, handing over criteria text as a
// payload entry, and comparing both the returned 1 or 0 and the full detection log. The fixture
// builds the folder and a two-member jar once per test. Tables of cases then go through check(),
// which swaps the payload and empties the log before each run, so cases do not see each other's
// text. Later tests alter the jar, links, modes or name lengths to reach the refusals. The last
// test covers bounded_copy() alone and needs no folder.
static const char CRITERIA_167[] = "1.6.7/WINDOWS/directory_criteria.txt";
static const char INTERNAL_ERROR[] = " INTERNAL ERROR, This is never supposed to happen! :(\n";
static const char BASE[] = "processing/app/Base.class";
static const char EDITOR[] = "processing/app/Editor.class";

// Bytes that deflate well but are not all alike, long enough to be read in
// several chunks.
static std::string class_bytes(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  // The remainder plus 32 keeps each byte between 32 and 92. With seed 1, byte 0 is 1 % 61 + 32 =
  // 33. The i >> 5 term moves the pattern on by one every 32 bytes, so it does not simply repeat.
  for (size_t i = 0; i < length; i++)
    bytes[i] = (char)((i * 7 + seed + (i >> 5)) % 61 + 32);
  return bytes;
}

// The length goes in twice: once as the count to read, and again at the end, because cksum also
// runs the total length through the sum.
static uint32_t cksum_of(const std::string &bytes) {
  return cksum_finish(cksum_update(0, bytes.data(), bytes.size()), bytes.size());
}

// "checksum size" of `bytes`, as a zipcksum pair
static std::string pair_of(const std::string &bytes) {
  return std::to_string(cksum_of(bytes)) + " " + std::to_string(bytes.size());
}

// Overwrites four bytes in place, lowest byte first, as zip headers store numbers: 0x7FFFFFF0
// becomes F0 FF FF 7F. The bytes at `at` to `at` + 3 must already exist, since the string is not
// grown.
static void put_u32(std::string &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++)
    bytes[at + i] = (char)(value >> (8 * i));
}

// One row of a table for expect_cases(). The log is compared as a whole, so an empty `log` demands
// that nothing was logged, and an extra line fails the case.
struct CriteriaCase {
  std::string what;
  std::string criteria; // the criteria file's text
  int result;
  std::string log; // the whole log afterwards
};

class CriteriaTest : public TempDirTest {
protected:
  // The two members differ in seed and length, so a pair made for one cannot pass for the other by
  // size: 1000 against 20000 bytes.
  std::string base = class_bytes(1000, 1);
  std::string editor = class_bytes(20000, 2);
  std::string jar; // lib/pde.jar as written

  void SetUp() override {
    TempDirTest::SetUp();
    // The base SetUp resets the state first, so the log has to be created after it. clear_log()
    // and detection_log_text() then have a buffer to work on.
    create_detection_log();
    write_file("arduino.exe", "MZ");
    // Each version file leads to a different outcome: three matching numbers, too few numbers,
    // another release without a line feed, a number no int can hold, and a suffix followed by a
    // carriage return.
    write_file("lib/version.txt", "1.6.7\n");
    write_file("lib/short.txt", "1.6\n");
    write_file("lib/older.txt", " 1.6.6");
    write_file("lib/huge.txt", "99999999999.6.7");
    write_file("lib/r5.txt", "1.6.5-r5\r\n");
    make_dirs(path("hardware/arduino/cores"));
    // Base goes in first, and DamagedMembersEndWithoutCrashOrHang relies on that order: the first
    // headers it finds in the jar must be those of Base.
    ASSERT_EQ(make_jar(path("lib/pde.jar"), {{BASE, base}, {EDITOR, editor}}), 0);
    write_file("lib/notzip.jar", "this is no zip archive");
    // The bytes are kept so that tests can damage copies and check that the original is unchanged.
    // Half a jar has lost its tail, where a zip archive keeps its directory.
    jar = read_file("lib/pde.jar");
    write_file("lib/truncated.jar", jar.substr(0, jar.size() / 2));
  }

  void TearDown() override {
    // The next reset overwrites the whole state, pointer included, so the buffer must be freed
    // here or it would leak. Clearing the pointer keeps later teardown steps from reaching a
    // deleted log.
    delete state.detection_log;
    state.detection_log = nullptr;
    TempDirTest::TearDown();
  }

  // Checks the test folder against `criteria` carried under `name`.
  int check(const std::string &criteria, const char *name = CRITERIA_167) {
    return check_folder(dir(), criteria, name);
  }

  // Checks `folder` against `criteria`, the second payload entry, so that
  // the index given is seen to count.
  int check_folder(const std::string &folder, const std::string &criteria,
                   const char *name = CRITERIA_167) {
    // Entry 0 would pass in any folder that exists and log a "dir" line. If the index were
    // ignored, the log comparison would show it.
    payload_set({{"other/entry.txt", "dir:\n"}, {name, criteria}});
    clear_log();
    // held() keeps the same folder open from case to case while the root is unchanged, so files a
    // test changes between two checks are met through the same hold.
    return check_criteria(held(folder), 1);
  }

  void expect_cases(const std::vector<CriteriaCase> &cases) {
    // These are EXPECTs, so one failing case does not hide the later ones, and `what` names the
    // row that failed.
    for (const CriteriaCase &c : cases) {
      EXPECT_EQ(check(c.criteria), c.result) << c.what;
      EXPECT_EQ(detection_log_text(), c.log) << c.what;
    }
  }
};

TEST_F(CriteriaTest, PathKindsLogEveryOutcome) {
  // A name of the wrong kind counts as missing, so a folder does not satisfy "file:" nor a file
  // "dir:". The "wrong version" text ends without a line feed, unlike the other outcomes.
  const std::vector<CriteriaCase> cases = {
      {"dir present", "dir:hardware/arduino/cores", 1,
       "    dir: \"hardware/arduino/cores\"  present\n"},
      {"dir missing", "dir:reference", 0, "    dir: \"reference\"  missing\n"},
      {"dir naming a file", "dir:arduino.exe", 0, "    dir: \"arduino.exe\"  missing\n"},
      {"dir alone is the folder", "dir:", 1, "    dir: \"\"  present\n"},
      {"file present", "file:arduino.exe", 1, "    file: \"arduino.exe\"  present\n"},
      {"file missing", "file:cygwin1.dll", 0, "    file: \"cygwin1.dll\"  missing\n"},
      {"file naming a directory", "file:hardware", 0, "    file: \"hardware\"  missing\n"},
      {"version matches", "version:lib/version.txt", 1,
       "    version: \"lib/version.txt\"  version matches\n"},
      {"version file missing", "version:lib/none.txt", 0,
       "    version: \"lib/none.txt\"  file missing\n"},
      {"two numbers only", "version:lib/short.txt", 0,
       "    version: \"lib/short.txt\"  incorrect version format\n"},
      {"number too big for an int", "version:lib/huge.txt", 0,
       "    version: \"lib/huge.txt\"  incorrect version format\n"},
      {"older release, no line feed", "version:lib/older.txt", 0,
       "    version: \"lib/older.txt\"  wrong version: 1.6.6"},
      {"zip file present", "zipfile:lib/pde.jar", 1, "    zip file: \"lib/pde.jar\"  present\n"},
      {"zip file not a zip", "zipfile:lib/notzip.jar", 0,
       "    zip file: \"lib/notzip.jar\"  missing or corrupt\n"},
      {"zip file truncated", "zipfile:lib/truncated.jar", 0,
       "    zip file: \"lib/truncated.jar\"  missing or corrupt\n"},
      {"zip file missing", "zipfile:lib/none.jar", 0,
       "    zip file: \"lib/none.jar\"  missing or corrupt\n"},
  };
  expect_cases(cases);
}

TEST_F(CriteriaTest, LinesAreWalkedUntilTheFirstFailure) {
  // Keywords are case-sensitive: "Dir:" and "FILE:" are skipped like comments and blank lines, and
  // so is a cut-off "di". A skipped line neither fails nor logs, which is why an empty file gives
  // 1. In the last case the first line already fails, so "dir:lib" leaves no trace in the log.
  const std::vector<CriteriaCase> cases = {
      {"empty file", "", 1, ""},
      {"skipped lines only", "\n# dir:none\nDir:none\nFILE:none\n\n", 1, ""},
      {"last line without line feed, after skipped lines", "\nDir:none\nfile:arduino.exe\ndir:lib",
       1, "    file: \"arduino.exe\"  present\n    dir: \"lib\"  present\n"},
      {"short last line", "file:arduino.exe\ndi", 1, "    file: \"arduino.exe\"  present\n"},
      {"later lines untested", "file:arduino.exe\ndir:none\nfile:arduino.exe\n", 0,
       "    file: \"arduino.exe\"  present\n    dir: \"none\"  missing\n"},
      {"carriage return stays in the path", "file:arduino.exe\r\ndir:lib\r\n", 0,
       "    file: \"arduino.exe\r\"  missing\n"},
  };
  expect_cases(cases);
}

TEST_F(CriteriaTest, ZipChecksumsNeedBothNumbersOfOnePair) {
  const std::string java = "    java: \"lib/pde.jar\" ";
  const std::string base_object = java + "object: \"" + BASE + "\" ";
  const std::string base_pair = pair_of(base);
  // Flipping the lowest bit gives a checksum sure to differ from the real one. It is paired with
  // the real size, while the real checksum is paired with size 7, so each number fits somewhere
  // but no single pair fits whole.
  const std::string wrong_crc = std::to_string(cksum_of(base) ^ 1);
  const std::string size = std::to_string(base.size());
  std::string fifteen_pairs;
  // Fourteen pairs that do not fit come before the right one, so a match proves the list was read
  // to its end. That makes 30 numbers, the longest list these tests expect to be accepted.
  for (int i = 0; i < 14; i++)
    fifteen_pairs += pair_of(editor) + " ";
  const std::vector<CriteriaCase> cases = {
      {"single pair", "zipcksum:lib/pde.jar " + base_pair + " " + BASE, 1,
       base_object + "checksum match\n"},
      {"member read in chunks, matching the last pair, extra blanks",
       "zipcksum:lib/pde.jar  " + base_pair + "   " + pair_of(editor) + "  " + EDITOR, 1,
       java + "object: \"" + EDITOR + "\" checksum match\n"},
      {"fifteen pairs", "zipcksum:lib/pde.jar " + fifteen_pairs + base_pair + " " + BASE, 1,
       base_object + "checksum match\n"},
      {"size of one pair, checksum of another",
       "zipcksum:lib/pde.jar " + wrong_crc + " " + size + " " + std::to_string(cksum_of(base)) +
           " 7 " + BASE,
       0, base_object + "checksum mismatch, unsupported Arduino version\n"},
      {"size matching no pair",
       "zipcksum:lib/pde.jar " + std::to_string(cksum_of(base)) + " 999 " + BASE, 0,
       base_object + "wrong size, unsupported Arduino version\n"},
      {"member in another letter case",
       "zipcksum:lib/pde.jar " + base_pair + " processing/app/base.class", 0,
       java + "object: \"processing/app/base.class\" missing\n"},
      {"member name with a trailing blank", "zipcksum:lib/pde.jar " + base_pair + " " + BASE + " ",
       0, java + "object: \"" + BASE + " \" missing\n"},
      {"jar missing", "zipcksum:lib/none.jar " + base_pair + " " + BASE, 0,
       "    java: \"lib/none.jar\" missing\n"},
      {"jar not a zip", "zipcksum:lib/notzip.jar " + base_pair + " " + BASE, 0,
       "    java: \"lib/notzip.jar\" missing\n"},
      {"jar truncated", "zipcksum:lib/truncated.jar " + base_pair + " " + BASE, 0,
       "    java: \"lib/truncated.jar\" missing\n"},
  };
  expect_cases(cases);
  // Reads the jar again after all the cases, since checking a folder must not alter what it
  // checks.
  EXPECT_EQ(read_file("lib/pde.jar"), jar) << "the jar must stay as it was";
}

TEST_F(CriteriaTest, MalformedZipChecksumLinesAreInternalErrors) {
  const std::string java = "    java: \"lib/pde.jar\" ";
  const std::string crc = std::to_string(cksum_of(base));
  const std::string size = std::to_string(base.size());
  // Even positions get the checksum and odd ones the size, so 31 numbers end on a checksum without
  // its size. Adding one size makes 32, which is 16 complete pairs, yet still an error: that case
  // fails on the count, not on a missing half.
  std::string numbers_31, numbers_32;
  for (int i = 0; i < 31; i++)
    numbers_31 += (i % 2 ? size : crc) + " ";
  numbers_32 = numbers_31 + size + " ";
  // The size plus 2^32 would wrap into the real size if read carelessly.
  const std::string wrapping_size = std::to_string(base.size() + 4294967296ull);
  // The jar's label is logged before the numbers are judged, so each row expects it ahead of the
  // error. In the last row, 1000 + 4294967296 = 4294968296, whose low 32 bits are 1000 again.
  const std::vector<CriteriaCase> cases = {
      {"one number", "zipcksum:lib/pde.jar " + crc + " " + BASE, 0, java + INTERNAL_ERROR},
      {"three numbers", "zipcksum:lib/pde.jar " + crc + " " + size + " 5 " + BASE, 0,
       java + INTERNAL_ERROR},
      {"no member name", "zipcksum:lib/pde.jar " + crc + " " + size, 0, java + INTERNAL_ERROR},
      {"blanks but no member name", "zipcksum:lib/pde.jar " + crc + " " + size + "  ", 0,
       java + INTERNAL_ERROR},
      {"no number", "zipcksum:lib/pde.jar " + std::string(BASE), 0, java + INTERNAL_ERROR},
      {"no blank", "zipcksum:lib/pde.jar", 0, java + INTERNAL_ERROR},
      {"31 numbers", "zipcksum:lib/pde.jar " + numbers_31 + BASE, 0, java + INTERNAL_ERROR},
      {"32 numbers", "zipcksum:lib/pde.jar " + numbers_32 + BASE, 0, java + INTERNAL_ERROR},
      {"many more numbers", "zipcksum:lib/pde.jar " + numbers_32 + numbers_32 + BASE, 0,
       java + INTERNAL_ERROR},
      {"size beyond 32 bits", "zipcksum:lib/pde.jar " + crc + " " + wrapping_size + " " + BASE, 0,
       java + INTERNAL_ERROR},
  };
  expect_cases(cases);
}

TEST_F(CriteriaTest, ReleaseNumberComesFromTheEntryName) {
  struct NameCase {
    const char *name;
    const char *version_file;
    int result;
    const char *log;
  } cases[] = {
      {"1.6.5-r5/WINDOWS/directory_criteria.txt", "lib/r5.txt", 1,
       "    version: \"lib/r5.txt\"  version matches\n"},
      {"1.6.5-r5/WINDOWS/directory_criteria.txt", "lib/version.txt", 0,
       "    version: \"lib/version.txt\"  wrong version: 1.6.7"},
      {"WINDOWS/directory_criteria.txt", "lib/version.txt", 0, ""},
      {"1.6/WINDOWS/directory_criteria.txt", "lib/version.txt", 0, ""},
      {"1.6.x/WINDOWS/directory_criteria.txt", "lib/version.txt", 0, ""},
  };
  for (const NameCase &c : cases) {
    EXPECT_EQ(check(std::string("version:") + c.version_file, c.name), c.result) << c.name;
    EXPECT_EQ(detection_log_text(), c.log) << c.name;
  }
}

TEST_F(CriteriaTest, JarFarLargerThanAnyArduinoJarIsRefusedUnread) {
  // Sparse: its bytes are never written, and never read.
  std::filesystem::resize_file(path("lib/pde.jar"), (uintmax_t)MAX_JAR_BYTES + 1);
  // The pair is the right one for Base, and a result of 0 alone could also mean a missing jar. The
  // log text below is what shows that the size limit refused it.
  EXPECT_EQ(check("zipcksum:lib/pde.jar " + pair_of(base) + " " + BASE), 0);
  EXPECT_EQ(detection_log_text(),
            "    java: \"lib/pde.jar\"  cannot be read: \"lib/pde.jar\" is larger than 64 MiB, far "
            "larger than any Arduino jar.  The installer does not read it.\n");
}

#ifndef _WIN32
// Built for POSIX systems only, as it needs symlink(), mkfifo() and file modes.
TEST_F(CriteriaTest, NamesThatAreNoPlainFileAreRefusedUnopened) {
  // A file only root may read, which a link would lead to.
  write_file("roots/version.txt", "9.8.7\n");
  chmod(path("roots/version.txt").c_str(), 0600);
  // Both texts start with a blank and follow a label that ends with one, which gives the two
  // blanks seen in the log.
  const std::string link = " cannot be read: \"lib/version.txt\" is a link.  The installer does "
                           "not follow links inside the Arduino folder.\n";
  const std::string special = " cannot be read: \"lib/version.txt\" is a FIFO, device or "
                              "socket.  The installer writes only into plain files.\n";
  const struct {
    const char *what;
    std::function<int()> make; // puts it at lib/version.txt
    std::string outcome;       // the log after the line's label
  } cases[] = {
      {"a link to root's file",
       [&] { return symlink(path("roots/version.txt").c_str(), path("lib/version.txt").c_str()); },
       link},
      {"a link to a terminal", [&] { return symlink("/dev/tty", path("lib/version.txt").c_str()); },
       link},
      {"a FIFO", [&] { return mkfifo(path("lib/version.txt").c_str(), 0666); }, special},
  };
  for (const auto &c : cases) {
    // symlink() and mkfifo() fail when the name is taken, so what SetUp or the previous case left
    // there has to go first.
    unlink(path("lib/version.txt").c_str());
    ASSERT_EQ(c.make(), 0) << c.what;
    EXPECT_EQ(check("version:lib/version.txt"), 0) << c.what;
    EXPECT_EQ(detection_log_text(), "    version: \"lib/version.txt\" " + c.outcome) << c.what;
  }
  // A folder on the way that is a link.
  remove_tree(path("hardware"));
  // Through the link, hardware/version.txt would lead to roots/version.txt, which exists. A result
  // of 0 therefore comes from refusing the link and not from an absent file.
  ASSERT_EQ(symlink(path("roots").c_str(), path("hardware").c_str()), 0);
  EXPECT_EQ(check("file:hardware/version.txt"), 0);
  EXPECT_EQ(detection_log_text(),
            "    file: \"hardware/version.txt\"  cannot be read: \"hardware\" is a link.  The "
            "installer does not follow links inside the Arduino folder.\n");
}
#endif

TEST_F(CriteriaTest, UnreadableVersionFileIsMissing) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  chmod(path("lib/version.txt").c_str(), 0);
  // Root can read a file of mode 0, so the check has to run without root. A failed expectation in
  // the child would not reach this process, so the exit status carries the verdict: 1 for a wrong
  // result, 2 for a wrong log, 0 when both are right.
  int status = run_unprivileged([&] {
    if (check("version:lib/version.txt") != 0)
      return 1;
    return detection_log_text() == "    version: \"lib/version.txt\"  file missing\n" ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// Where the first member's header fields sit in a zip archive.
enum {
  LOCAL_METHOD = 8,
  LOCAL_SIZE = 22,
  LOCAL_NAME_LENGTH = 26,
  // The fixed part of the local header ends here; the member's name, an extra field and then its
  // data follow.
  LOCAL_HEADER = 30,
  CENTRAL_METHOD = 10,
  CENTRAL_SIZE = 24
};

TEST_F(CriteriaTest, DamagedMembersEndWithoutCrashOrHang) {
  const size_t local = jar.find("PK\x03\x04");
  const size_t central = jar.find("PK\x01\x02");
  ASSERT_EQ(local, 0u);
  ASSERT_NE(central, std::string::npos);
  // Damage is done to both headers alike, so that the archive still passes
  // the consistency checks and only the member itself is at fault.
  const uint32_t absurd = 0x7FFFFFF0u;
  // Each kind of damage starts from its own copy of the jar, so the faults do not add up.
  std::string absurd_size = jar;
  put_u32(absurd_size, local + LOCAL_SIZE, absurd);
  put_u32(absurd_size, central + CENTRAL_SIZE, absurd);
  std::string unknown_method = jar;
  // Sets just the low byte of the two-byte method field, in both headers.
  unknown_method[local + LOCAL_METHOD] = unknown_method[central + CENTRAL_METHOD] = 77;
  std::string broken_data = jar;
  // Skips the header, the name and the extra field, whose length sits two bytes after the name's.
  // Only the low byte of each length is read, which is enough below 256: the name has 25
  // characters, so the data starts at 30 + 25 = 55 plus the extra field. The casts keep a byte
  // above 127 from counting as negative.
  size_t data = local + LOCAL_HEADER + (unsigned char)jar[local + LOCAL_NAME_LENGTH] +
                (unsigned char)jar[local + LOCAL_NAME_LENGTH + 2];
  // Sixteen bytes replace sixteen, so the offsets kept in the central directory stay right.
  broken_data.replace(data, 16, std::string(16, '\xff'));

  const std::string object = std::string("object: \"") + BASE + "\" ";
  struct DamageCase {
    const char *what;
    const std::string &bytes;
    std::string pair;
    std::string outcome; // the log after the object label
  } cases[] = {
      {"absurd size, real pair", absurd_size, pair_of(base),
       "wrong size, unsupported Arduino version\n"},
      {"absurd size listed", absurd_size, "1 " + std::to_string(absurd),
       "checksum mismatch, unsupported Arduino version\n"},
      {"unknown compression method", unknown_method, pair_of(base), "unable to read\n"},
      {"undecodable data: read error, nothing more logged", broken_data, pair_of(base), ""},
  };
  for (const DamageCase &c : cases) {
    write_file("lib/damaged.jar", c.bytes);
    EXPECT_EQ(check("zipcksum:lib/damaged.jar " + c.pair + " " + BASE), 0) << c.what;
    EXPECT_EQ(detection_log_text(), "    java: \"lib/damaged.jar\" " + object + c.outcome)
        << c.what;
  }
}

TEST_F(CriteriaTest, LongFolderAndArgumentsAreCutNotOverrun) {
  std::string folder = dir() + std::string(6000, 'f') + "/";
  // One folder name of 6000 characters is beyond what common file systems allow, so there is no
  // such folder to hold. The file counts as missing although dir() itself has an arduino.exe.
  EXPECT_EQ(check_folder(folder, "file:arduino.exe"), 0);
  EXPECT_EQ(detection_log_text(), "    file: \"arduino.exe\"  missing\n");

  EXPECT_EQ(check_folder(folder, "zipcksum:lib/pde.jar " + pair_of(base) + " " + BASE), 0);
  EXPECT_EQ(detection_log_text(), "    java: \"lib/pde.jar\" missing\n");

  // Of 2000 characters 1023 reach the log, which fits a buffer of 1024 with its terminator.
  std::string long_name = std::string(2000, 'n');
  EXPECT_EQ(check("file:" + long_name), 0);
  EXPECT_EQ(detection_log_text(), "    file: \"" + long_name.substr(0, 1023) + "\"  missing\n");

  std::string long_member = std::string(5000, 'm');
  // The label's opening `object: "` takes 9 of the 4095 characters, leaving 4086 for the name. The
  // closing quote and blank are cut off as well, so "missing", logged by a later call, follows the
  // last m directly.
  EXPECT_EQ(check("zipcksum:lib/pde.jar " + pair_of(base) + " " + long_member), 0);
  // The name is cut with the path, and the log cuts it again at 4095
  // characters per call.
  EXPECT_EQ(detection_log_text(),
            "    java: \"lib/pde.jar\" object: \"" + std::string(4095 - 9, 'm') + "missing\n");
}

TEST(BoundedCopyTest, CopiesAtMostSizeMinusOneAndTerminates) {
  struct CopyCase {
    size_t size;
    const char *src;
    const char *expected;
  } cases[] = {
      {1, "abc", ""}, {3, "abc", "ab"}, {4, "abc", "abc"}, {10, "abc", "abc"}, {10, "", ""},
  };
  for (const CopyCase &c : cases) {
    char dst[16];
    // Filling with 'x' makes a stray write visible. The largest size is 10, so dst[c.size] below
    // still lies inside the 16 bytes.
    memset(dst, 'x', sizeof dst);
    char *end = bounded_copy(dst, c.size, c.src);
    EXPECT_STREQ(dst, c.expected) << "size " << c.size << " src " << c.src;
    // The returned pointer is the place of the terminator: size 3 with "abc" stores "ab" and
    // returns dst + 2, leaving dst[3] alone.
    EXPECT_EQ(end, dst + strlen(c.expected)) << "size " << c.size << " src " << c.src;
    EXPECT_EQ(dst[c.size], 'x') << "wrote past size " << c.size;
  }
  char untouched = 'x';
  // Size 0 leaves no room even for a terminator, so nothing may be written and the start comes
  // back.
  EXPECT_EQ(bounded_copy(&untouched, 0, "abc"), &untouched);
  EXPECT_EQ(untouched, 'x');
}
