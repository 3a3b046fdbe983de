// The default folder search over the shell folders' stand-ins, and XDG user-dirs reading.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <FL/Fl_Text_Buffer.H>

#include "arduino/folder_search.h"
#include "arduino/shell_folders.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

// Each world is a folder holding "home/" (HOME) and "root/" (the fixed
// shell folders "root/opt" and "root/usr/share").
class FolderSearchTest : public TempDirTest {
protected:
  // Saves HOME before a test changes it, then sets up the detection log and the criteria that the
  // search tests candidates against.
  void SetUp() override {
    TempDirTest::SetUp();
    const char *home = getenv("HOME");
    saved_home_ = home ? home : "";
    // Tells an unset HOME from an empty one, since saved_home_ is "" in both cases and TearDown
    // has to restore them differently.
    had_home_ = home != nullptr;
    create_detection_log();
    // Only 1.0.6 and 1.6.7 get criteria, so a folder whose version.txt reads 1.5.0 serves as the
    // unsupported release in the cases below.
    payload_set({{"1.0.6/WINDOWS/directory_criteria.txt", "version:lib/version.txt\n"},
                 {"1.6.7/WINDOWS/directory_criteria.txt", "version:lib/version.txt\n"}});
  }
  // The environment belongs to the whole process, so both variables are put back here; otherwise
  // the next test would search this test's world.
  void TearDown() override {
    if (had_home_)
      setenv("HOME", saved_home_.c_str(), 1);
    else
      unsetenv("HOME");
    unsetenv("PELLIXKIT_TEST_SHELL_ROOT");
    for (int i = 0; i < state.supported_version_count; i++)
      free(state.supported_versions[i]);
    delete state.detection_log;
    TempDirTest::TearDown();
  }
  // Points HOME and the fixed shell folders into `world` (relative to dir()).
  void enter_world(const std::string &world) {
    // Only "home" is created. "root" is left to each case, so that a case can have a fixed shell
    // folder missing. `world` must end in "/", because the names are appended to it directly.
    make_dirs(path(world + "home"));
    setenv("HOME", path(world + "home").c_str(), 1);
    setenv("PELLIXKIT_TEST_SHELL_ROOT", path(world + "root").c_str(), 1);
  }

private:
  std::string saved_home_;
  bool had_home_ = false;
};

// One Arduino folder to plant. `rel` must end in "/", because "lib/version.txt" is appended to it
// as it stands.
struct ArduinoFolder {
  const char *rel;     // below the world
  const char *version; // lib/version.txt
  const char *marker;  // lib/pellixkit.txt, or null
};

// One world and the proposal expected from it. `expected` keeps its trailing slash, as the
// proposal is compared character for character.
struct SearchCase {
  const char *what;
  std::vector<ArduinoFolder> folders;
  std::vector<const char *> empty_dirs; // folders that merely exist, below the world
  const char *user_dirs;                // home/.config/user-dirs.dirs, or null
  const char *expected;                 // below the world, or "/" for the drive root
};

TEST_F(FolderSearchTest, ProposesTheFirstRecognisedCandidate) {
  const SearchCase cases[] = {
      {"32-bit program files before program files",
       {{"root/opt/arduino/", "1.6.7", nullptr}, {"root/usr/share/arduino/", "1.6.7", nullptr}},
       {},
       nullptr,
       "root/opt/arduino/"},
      {"program files",
       {{"root/usr/share/arduino-1.6.7/", "1.6.7", nullptr}},
       {"root/opt"},
       nullptr,
       "root/usr/share/arduino-1.6.7/"},
      {"unsupported release in arduino/ passed over for arduino-1.0.6/ in the same base",
       {{"root/opt/arduino/", "1.5.0", nullptr},
        {"root/opt/arduino-1.0.6/", "1.0.6", nullptr},
        {"root/usr/share/arduino/", "1.6.7", nullptr}},
       {},
       nullptr,
       "root/opt/arduino-1.0.6/"},
      {"folder refused by the downgrade guard passed over",
       {{"root/opt/arduino/", "1.6.7", "2"}, {"home/Desktop/arduino-1.6.7/", "1.6.7", nullptr}},
       {},
       nullptr,
       "home/Desktop/arduino-1.6.7/"},
      {"the only Arduino holds a newer Pellixkit: proposed, so that its test says why",
       {{"root/opt/arduino/", "1.5.0", nullptr},
        {"home/Desktop/arduino-1.6.7/", "1.6.7", "2"},
        {"home/Documents/arduino/", "1.6.7", "3"}},
       {},
       nullptr,
       "home/Desktop/arduino-1.6.7/"},
      {"Downloads beside Documents, before Desktop",
       {{"home/Downloads/arduino-1.6.7/", "1.6.7", nullptr},
        {"home/Desktop/arduino/", "1.6.7", nullptr}},
       {"home/Documents"},
       nullptr,
       "home/Downloads/arduino-1.6.7/"},
      {"Documents path without the word: no Downloads, Documents itself tried",
       {{"home/Downloads/arduino-1.6.7/", "1.6.7", nullptr},
        {"home/Papers/arduino/", "1.6.7", nullptr}},
       {},
       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
       "home/Papers/arduino/"},
      {"Desktop before Documents",
       {{"home/Documents/arduino/", "1.6.7", nullptr}, {"home/Desktop/arduino/", "1.6.7", nullptr}},
       {},
       nullptr,
       "home/Desktop/arduino/"},
      {"no Arduino: Documents to browse from",
       {{"home/Documents/arduino/", "1.5.0", nullptr}},
       {},
       nullptr,
       "home/Documents/"},
      {"no Documents folder: Downloads beside where it would be still searched",
       {{"home/Downloads/arduino-1.6.7/", "1.6.7", nullptr}},
       {},
       nullptr,
       "home/Downloads/arduino-1.6.7/"},
      {"no Documents folder named by user-dirs: Downloads beside it, then Desktop",
       {{"home/Desktop/arduino/", "1.6.7", nullptr}},
       {"home/Downloads"},
       "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n",
       "home/Desktop/arduino/"},
      {"no Arduino and no Documents: the drive root", {}, {"home/Desktop"}, nullptr, "/"},
      {"no Arduino, Documents named but missing: the drive root",
       {},
       {"home/Downloads"},
       "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n",
       "/"},
  };
  int row = 0;
  for (const SearchCase &c : cases) {
    std::string world = "world" + std::to_string(row++) + "/";
    enter_world(world);
    for (const ArduinoFolder &f : c.folders) {
      write_file(world + f.rel + "lib/version.txt", f.version);
      if (f.marker)
        write_file(world + f.rel + "lib/pellixkit.txt", f.marker);
    }
    for (const char *rel : c.empty_dirs)
      make_dirs(path(world + rel));
    if (c.user_dirs)
      write_file(world + "home/.config/user-dirs.dirs", c.user_dirs);
    std::string expected = strcmp(c.expected, "/") == 0 ? "/" : path(world + c.expected);
    EXPECT_EQ(std::string(propose_arduino_folder()), expected) << c.what;
  }
}

TEST_F(FolderSearchTest, CandidateThatDoesNotFitIsNotTried) {
  // Criteria that every folder passes, so only the candidate's name decides.
  payload_set({{"1.6.7/WINDOWS/directory_criteria.txt", ""}});
  // The sum is dir().size() + (PATH_BUFFER_SIZE - 5 - dir().size()) + 1 = PATH_BUFFER_SIZE - 4.
  // With the terminating null that leaves room for three more characters, just "ard". dir() must
  // be shorter than PATH_BUFFER_SIZE - 5, or the unsigned subtraction wraps.
  std::string base = dir() + std::string(PATH_BUFFER_SIZE - 5 - dir().size(), 'b') + "/";
  ASSERT_EQ(base.size(), (size_t)PATH_BUFFER_SIZE - 4);
  // "arduino/" cut to the room left would name this folder.
  make_dirs(base + "ard");
  char buffer[PATH_BUFFER_SIZE];
  strcpy(buffer, base.c_str());
  EXPECT_EQ(find_arduino_in(buffer), nullptr);
  // A failed search has to hand the base back unchanged, with no part of a candidate's name left
  // at its end.
  EXPECT_EQ(std::string(buffer), base);
}

// Holds std::string rather than char pointers because two of the rows are built at run time to the
// size of the buffer.
struct NormalizeCase {
  const char *what;
  std::string text;
  std::string expected;
};

// `full` is the longest text the buffer can hold, PATH_BUFFER_SIZE - 1 characters. One character
// less leaves exactly the room for the slash; `full` itself comes back without one, so a trailing
// slash is not guaranteed at that length.
TEST(NormalizeDir, ForwardSlashesAndOneTrailingSlash) {
  const std::string full(PATH_BUFFER_SIZE - 1, 'a');
  const NormalizeCase cases[] = {
      {"Windows path", "C:\\Users\\me\\Documents", "C:/Users/me/Documents/"},
      {"already a folder text", "/opt/", "/opt/"},
      {"trailing backslash", "D:\\", "D:/"},
      {"empty", "", "/"},
      {"room for the slash", full.substr(1), full.substr(1) + "/"},
      {"no room left", full, full},
  };
  for (const NormalizeCase &c : cases) {
    char buffer[PATH_BUFFER_SIZE];
    // Fits for every row: the longest text is `full`, whose terminating null takes the last byte.
    strcpy(buffer, c.text.c_str());
    normalize_dir(buffer);
    EXPECT_EQ(std::string(buffer), c.expected) << c.what;
  }
}

// `folder` and `expected` differ where a row tests a missing folder: something else is created and
// the answer is still checked. `expected` has no trailing slash, unlike the proposals above.
struct ShellCase {
  const char *what;
  const char *user_dirs; // home/.config/user-dirs.dirs, "%H" for the home folder; or null
  const char *folder;    // the folder to create below the world
  int csidl;
  const char *expected; // below the world, or null when the shell gives none
};

// User folders are given whether or not they exist, while a fixed folder is given only if it
// exists. A value that is not usable leaves the default in place: "$HOMEX/Docs" does not count as
// below $HOME, so the answer stays home/Documents. An absolute path is returned as written, ".."
// included.
TEST_F(FolderSearchTest, StandInsFollowUserDirsAndFixedFoldersExistence) {
  const ShellCase cases[] = {
      {"no user-dirs: $HOME/Documents", nullptr, "home/Documents", CSIDL_PERSONAL,
       "home/Documents"},
      {"no user-dirs: $HOME/Desktop", nullptr, "home/Desktop", CSIDL_DESKTOPDIRECTORY,
       "home/Desktop"},
      {"relative to $HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "home/Docs", CSIDL_PERSONAL,
       "home/Docs"},
      {"absolute", "XDG_DESKTOP_DIR=\"%H/../elsewhere\"\n", "elsewhere", CSIDL_DESKTOPDIRECTORY,
       "home/../elsewhere"},
      {"comments, other keys, blanks around =",
       "# XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
       "  XDG_DOCUMENTS_DIR = \"$HOME/My Docs\"\n",
       "home/My Docs", CSIDL_PERSONAL, "home/My Docs"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/Say \\\"hi\\\"\"\n", "home/Say \"hi\"",
       CSIDL_PERSONAL, "home/Say \"hi\""},
      {"last setting wins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n",
       "home/B", CSIDL_PERSONAL, "home/B"},
      {"trailing slash dropped", "XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n", "home/Docs", CSIDL_PERSONAL,
       "home/Docs"},
      {"$HOME itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "home", CSIDL_DESKTOPDIRECTORY, "home"},
      {"value neither under $HOME nor absolute is ignored",
       "XDG_DOCUMENTS_DIR=\"Docs\"\nXDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", "home/Documents",
       CSIDL_PERSONAL, "home/Documents"},
      {"named user folder missing: given as named", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n",
       "home/Documents", CSIDL_PERSONAL, "home/Gone"},
      {"default user folder missing: given all the same", nullptr, "home/Desktop", CSIDL_PERSONAL,
       "home/Documents"},
      {"32-bit program files", nullptr, "root/opt", CSIDL_PROGRAM_FILESX86, "root/opt"},
      {"program files", nullptr, "root/usr/share", CSIDL_PROGRAM_FILES, "root/usr/share"},
      {"program files missing", nullptr, "root/opt", CSIDL_PROGRAM_FILES, nullptr},
      {"unknown folder", nullptr, "home", 0x1c, nullptr},
  };
  int row = 0;
  for (const ShellCase &c : cases) {
    std::string world = "world" + std::to_string(row++) + "/";
    enter_world(world);
    make_dirs(path(world + c.folder));
    if (c.user_dirs) {
      std::string text = c.user_dirs;
      size_t at = text.find("%H");
      // The absolute home path is known only once the world exists, so the table carries "%H"
      // instead. Only the first one in the text is replaced.
      if (at != std::string::npos)
        text.replace(at, 2, path(world + "home"));
      write_file(world + "home/.config/user-dirs.dirs", text);
    }
    char buffer[PATH_BUFFER_SIZE];
    int given = shell_folder_path(c.csidl, buffer);
    EXPECT_EQ(given, c.expected ? 1 : 0) << c.what;
    // The buffer is read only after a successful call, as it starts uninitialised; a wrong return
    // value has already been reported by the check above.
    if (c.expected && given) {
      EXPECT_EQ(std::string(buffer), path(world + c.expected)) << c.what;
    }
  }
}

// With HOME unset there is no Documents folder to fall back on, so the proposal ends at "/".
// TearDown brings HOME back.
TEST_F(FolderSearchTest, NoHomeGivesNoUserFolders) {
  unsetenv("HOME");
  char buffer[PATH_BUFFER_SIZE];
  EXPECT_EQ(shell_folder_path(CSIDL_PERSONAL, buffer), 0);
  EXPECT_EQ(shell_folder_path(CSIDL_DESKTOPDIRECTORY, buffer), 0);
  EXPECT_STREQ(propose_arduino_folder(), "/");
}
