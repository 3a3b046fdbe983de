// Writing entries below a root: directories, messages, failures.

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <string>

#include "core/installer_state.h"
#include "install/file_writer.h"
#include "install/folder_below.h"
#include "install/last_error.h"
#include "install/name_match.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
// While set, mkdir reports success without creating anything, as a file
// system may that loses the folder at once.
static bool mkdir_forgets;

// Stands in for the C library's mkdirat in this test program.
extern "C" int mkdirat(int dir, const char *path, mode_t mode) {
  if (mkdir_forgets)
    return 0;
  return (int)syscall(SYS_mkdirat, dir, path, mode);
}

#endif

class FileWriterTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    payload_set(
        {{"arm/bin/gccvar.bat", "@echo off\r\n"}, {"empty.txt", ""}, {"cdcacm.inf", "INF"}});
  }
};

TEST_F(FileWriterTest, CreatesEveryDirectoryThenTheFile) {
  ASSERT_EQ(write_entry(held(dir()), "hardware/tools/", "arm/bin/gccvar.bat", 0), 0);
  EXPECT_EQ(read_file("hardware/tools/arm/bin/gccvar.bat"), "@echo off\r\n");
}

TEST_F(FileWriterTest, EmptySubdirWritesIntoRootAndEmptyEntryGivesEmptyFile) {
  ASSERT_EQ(write_entry(held(dir()), "", "cdcacm.inf", 2), 0);
  ASSERT_EQ(write_entry(held(dir()), "", "empty.txt", 1), 0);
  EXPECT_EQ(read_file("cdcacm.inf"), "INF");
  EXPECT_EQ(read_file("empty.txt"), "");
}

TEST_F(FileWriterTest, OverwritesAnExistingFile) {
  write_file("lib/empty.txt", "old content");
  ASSERT_EQ(write_entry(held(dir()), "lib/", "empty.txt", 1), 0);
  EXPECT_EQ(read_file("lib/empty.txt"), "");
}

struct WriterFailure {
  const char *what;
  const char *root_rel; // root below the temp dir
  const char *subdir;
  const char *rel;
  const char *expected; // %s stands for the temp dir
};

TEST_F(FileWriterTest, FailuresGiveTheirMessages) {
  write_file("plain", "x");
  write_file("tree/lib/keywords.txt/", "");
  const WriterFailure cases[] = {
      {"root not held (missing)", "nowhere/", "lib/", "a.txt",
       "Unable to open directory \"%snowhere/lib/\": the Arduino folder is not held."},
      {"file in the way of a directory", "", "plain/", "a.txt",
       "Unable to create directory \"%splain/\"."},
      {"directory in the way of the file", "tree/", "lib/", "keywords.txt",
       "Unable to write file \"lib/keywords.txt\"."},
  };
  for (const WriterFailure &c : cases) {
    std::string root = dir() + c.root_rel;
    state.last_error[0] = '\0';
    EXPECT_EQ(write_entry(held(root), c.subdir, c.rel, 0), -1) << c.what;
    char expected[512];
    snprintf(expected, sizeof expected, c.expected, dir().c_str());
#ifdef _WIN32
    // Windows refuses to open a folder as a file with a reason of its own,
    // which follows the message.
    EXPECT_EQ(std::string(get_last_error()).rfind(expected, 0), 0u) << c.what;
#else
    EXPECT_STREQ(get_last_error(), expected) << c.what;
#endif
  }
}

#ifndef _WIN32
TEST_F(FileWriterTest, ADirectoryCreatedButStillMissingIsNamed) {
  make_dirs(path("tools/"));
  struct {
    const char *subdir, *rel, *missing;
  } cases[] = {
      {"hardware/", "empty.txt", "hardware/"},
      {"tools/", "arm/empty.txt", "tools/arm/"},
  };
  for (const auto &c : cases) {
    set_error("an earlier message");
    mkdir_forgets = true;
    int result = write_entry(held(dir()), c.subdir, c.rel, 1);
    mkdir_forgets = false;
    EXPECT_EQ(result, -1) << c.missing;
    EXPECT_EQ(std::string(get_last_error()),
              "Could not create directory \"" + path(c.missing) + "\"!");
  }
}
#endif

// Folders are walked once and then remembered; when one goes away
// between two files, the next file walks them again, with the messages a
// first write would give.
TEST_F(FileWriterTest, FoldersThatWentAwayAfterAWriteAreMadeAgain) {
  const char *tools = "hardware/tools/";
  const char *rel = "arm/bin/gccvar.bat";
  ASSERT_EQ(write_entry(held(dir()), tools, rel, 0), 0);
#ifdef _WIN32
  // Windows refuses to remove a folder that the writer holds open.
  leave_folder(SLOT_WRITES);
#endif
  remove_tree(path("hardware/"));
  EXPECT_EQ(write_entry(held(dir()), tools, rel, 0), 0) << get_last_error();
  EXPECT_EQ(read_file("hardware/tools/arm/bin/gccvar.bat"), "@echo off\r\n");
#ifdef _WIN32
  leave_folder(SLOT_WRITES);
#endif
  remove_tree(path("hardware/tools/arm/"));
  write_file("hardware/tools/arm", "in the way");
  EXPECT_EQ(write_entry(held(dir()), tools, rel, 0), -1);
  EXPECT_EQ(get_last_error(),
            "Unable to create directory \"" + path("hardware/tools/arm/") + "\".");
}

TEST_F(FileWriterTest, RefusesDirectoriesOutsideTheRoot) {
  std::string root = dir() + "root/";
  make_dirs(root);
  std::string outside = dir() + "other/";
  EXPECT_EQ(make_dir_within(outside.c_str(), held(root)), -1);
  std::string expected =
      "Trying to create directory \"" + outside + "\", but not within \"" + root + "\"";
  EXPECT_STREQ(get_last_error(), expected.c_str());
  EXPECT_FALSE(dir_exists(outside.c_str()));
  // An existing directory outside is refused just the same: it would
  // become the folder that files are written into.
  EXPECT_EQ(make_dir_within(dir().c_str(), held(root)), -1);
}

TEST_F(FileWriterTest, PathWithoutTrailingSlashIsNotCreated) {
  std::string path = dir() + "a/b";
  EXPECT_EQ(make_dir_within(path.c_str(), held(dir())), -1);
  EXPECT_STREQ(get_last_error(), ("Could not create directory \"" + path + "\"!").c_str());
  EXPECT_TRUE(dir_exists((dir() + "a/").c_str()));
}

TEST_F(FileWriterTest, FullPathTooLongFailsNamingTheFileAndWritesNothing) {
  std::string rel = std::string(300 - dir().size(), 'n') + ".txt";
  EXPECT_EQ(write_entry(held(dir()), "lib/", rel.c_str(), 0), -1);
  EXPECT_NE(strstr(get_last_error(), ("\"lib/" + rel.substr(0, 100)).c_str()), nullptr);
  EXPECT_FALSE(dir_exists((dir() + "lib/").c_str()));
}

#ifndef _WIN32
// A file is replaced by a new one put at its name, so the folder decides:
// one the user may not write keeps its file, with the system's reason.
TEST_F(FileWriterTest, FileInAFolderTheUserMayNotWriteIsKept) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  write_file("lib/empty.txt", "keep");
  chmod(path("lib/empty.txt").c_str(), 0666);
  give_to_nobody(dir());
  ASSERT_EQ(chown(path("lib/").c_str(), 0, 0), 0);
  std::string root = dir();
  int status = run_unprivileged([&] {
    if (write_entry(held(root), "lib/", "empty.txt", 0) != -1)
      return 1;
    // The system's own reason follows the file's name.
    return strcmp(get_last_error(), "Unable to write file \"lib/empty.txt\". Permission denied.") ==
                   0
               ? 0
               : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("lib/empty.txt"), "keep");
}
#endif

#ifndef _WIN32
TEST_F(FileWriterTest, WriteCutShortByTheFileSizeLimitIsReported) {
  static const char bytes[] = "an entry longer than the limit of sixteen bytes";
  payload_set({{"entry.bin", bytes}});
  give_to_nobody(dir());
  std::string root = dir();
  int status = run_unprivileged([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (write_entry(held(root), "", "entry.bin", 0) != -1)
      return 1;
    return strcmp(get_last_error(), "Error while writing to file \"entry.bin\". File too large.") ==
                   0
               ? 0
               : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("entry.bin"), std::string(bytes, 16));
}
#endif

// What stands at a name below the root, put there to steer a write outside.
struct PlantedLink {
  const char *link;   // its path below the root
  const char *target; // below the outside folder
  bool hard;          // a hard link to a file, else a symbolic link
  const char *message;
};

// A write below the root never goes through a link to the outside: the
// entry fails, naming it. A file with other names is replaced by a new
// file at its name: the other names keep their content.
TEST_F(FileWriterTest, WritesNoFileThroughALinkAndKeepsOtherNames) {
  const PlantedLink cases[] = {
      {"hardware/pellix/avr/boards.txt", "boards.txt", true, ""},
#ifndef _WIN32
      {"hardware", "", false,
       "\"hardware\" is a link.  The installer does not follow links inside the Arduino folder."},
      {"hardware/pellix/avr", "avr", false,
       "\"hardware/pellix/avr\" is a link.  The installer does not follow links inside the Arduino "
       "folder."},
      {"hardware/pellix/avr/boards.txt", "boards.txt", false,
       "\"hardware/pellix/avr/boards.txt\" is a link.  The installer does not follow links inside "
       "the Arduino folder."},
      {"hardware/pellix/avr/boards.txt", "missing.txt", false,
       "\"hardware/pellix/avr/boards.txt\" is a link.  The installer does not follow links inside "
       "the Arduino folder."},
#endif
  };
  std::string root = path("arduino/");
  for (const PlantedLink &c : cases) {
    SCOPED_TRACE(c.link);
    make_dirs(root + "hardware/pellix/avr/");
    write_file("outside/boards.txt", "outside boards");
    write_file("outside/avr/boards.txt", "outside avr boards");
    std::string link = root + c.link;
    std::string target = path(std::string("outside/") + c.target);
    remove_tree(link);
    ASSERT_EQ(make_link(target, link, c.hard), 0);
    const std::map<std::string, std::string> outside = tree_files(path("outside/"));
    EXPECT_EQ(write_entry(held(root), "hardware/pellix/avr/", "boards.txt", 2),
              c.message[0] ? -1 : 0);
    EXPECT_STREQ(get_last_error(), c.message);
    EXPECT_EQ(tree_files(path("outside/")), outside);
    if (!c.message[0]) {
      EXPECT_EQ(read_file("arduino/hardware/pellix/avr/boards.txt"), "INF");
    }
    // The folder made for the next case is another folder: let this one go.
    release_held();
    remove_tree(root);
    remove_tree(path("outside/"));
  }
}

TEST(LastError, MessagesAreCutAt511Characters) {
  reset_installer_state();
  std::string long_text(600, 'e');
  set_error("%s", long_text.c_str());
  EXPECT_EQ(strlen(get_last_error()), 511u);
}

TEST(NameMatch, SuffixAndPrefixTests) {
  EXPECT_EQ(ends_with("cdcacm.inf", ".inf"), 1);
  EXPECT_EQ(ends_with("inf", ".inf"), 0);
  EXPECT_EQ(ends_with("anything", ""), 1);
  EXPECT_STREQ(skip_prefix("cores/pellix/Udp.h", "cores/"), "pellix/Udp.h");
  EXPECT_EQ(skip_prefix("cores", "cores/"), nullptr);
  EXPECT_STREQ(skip_prefix("name", ""), "name");
}
