// The downgrade guard's reading of lib/pellixkit.txt, and the failure advice.

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <FL/Fl_Text_Buffer.H>

#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/last_error.h"
#include "install/version_marker.h"
#include "tests/support/temp_dir.h"

// Runs check_version_marker and install_advice and compares their results and texts with whole
// expected strings. The marker tests put a file or a link into a temporary folder, pass that
// folder through marker_of, and then read the detection log, which has text only when the marker
// is refused. The advice tests set the last error and state.antivirus_hint by hand, since
// install_advice builds its text from both. The log and the hint are shared global state, so the
// log is made anew for each test and cleared before each check.
class VersionMarkerTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    create_detection_log();
  }
  void TearDown() override {
    delete state.detection_log;
    TempDirTest::TearDown();
  }
};

// @returns check_version_marker of the folder `root`, held afresh for it
static int marker_of(const std::string &root) {
  // Released first so that a folder deleted and made again at the same path is opened anew, and
  // released afterwards so that no handle outlives the check.
  release_held();
  int result = check_version_marker(held(root));
  release_held();
  return result;
}

static std::string refusal_log(const char *shown) {
  return std::string("     Pellixkit ") + shown +
         " is installed in this copy of Arduino !!!\n"
         "     This installer can not be used to downgrade, because it\n"
         "     is not able to anticipate and delete files added by future\n"
         "     versions.  To downgrade, please extract a fresh copy of\n"
         "     Arduino, then run this installer on the fresh copy.\n";
}

struct MarkerCase {
  const char *what;
  const char *content; // null: no marker file
  // 1 when the install may go on, 0 when the marker names a newer version.
  int expected;
  const char *shown; // the version the refusal names, null when accepted
};

TEST_F(VersionMarkerTest, MarkerContentDecidesAndRefusalIsExplained) {
  // The refusal shows two decimals, so "2" is named as "2.00", while "1.2700" equals 1.27 and
  // passes. Content that does not start with a plain number is accepted like a missing marker.
  const MarkerCase cases[] = {
      {"same version", "1.27", 1, nullptr},
      {"same version, more digits", "1.2700\n", 1, nullptr},
      {"older", "1.26", 1, nullptr},
      {"zero", "0", 1, nullptr},
      {"newer", "1.28", 0, "1.28"},
      {"newer whole number", "2", 0, "2.00"},
      {"leading blanks, trailing text", "  1.30 beta\nignored", 0, "1.30"},
      {"text", "Pellixkit 2", 1, nullptr},
      {"word that scanf reads as infinity", "Info: 2", 1, nullptr},
      {"not a number", "nan", 1, nullptr},
      {"empty", "", 1, nullptr},
      {"missing", nullptr, 1, nullptr},
  };
  for (const MarkerCase &c : cases) {
    // Without this the "missing" case would still find the marker of the case before it.
    unlink(path("lib/pellixkit.txt").c_str());
    if (c.content)
      write_file("lib/pellixkit.txt", c.content);
    clear_log();
    EXPECT_EQ(marker_of(dir()), c.expected) << c.what;
    EXPECT_EQ(detection_log_text(), c.shown ? refusal_log(c.shown) : "") << c.what;
  }
}

TEST_F(VersionMarkerTest, UnreadableMarkerCountsAsNone) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  write_file("lib/pellixkit.txt", "9.99");
  // Mode 0 does not stop root from reading, so the check has to run unprivileged.
  chmod(path("lib/pellixkit.txt").c_str(), 0);
  std::string folder = dir();
  // The status tells the failures apart: 1 when the marker was refused, 2 when it was accepted but
  // something was logged. Had 9.99 been read, it would have been refused.
  int status = run_unprivileged([&] {
    clear_log();
    if (marker_of(folder) != 1)
      return 1;
    return detection_log_text().empty() ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// The marker is read without following a link below the folder: one that
// leads outside counts as none (writing the marker then stops there). A
// marker with other hard links is read as any other: reading changes nothing.
TEST_F(VersionMarkerTest, MarkerThroughALinkCountsAsNone) {
  const struct {
    const char *link;   // below the Arduino folder
    const char *target; // below the outside folder
    // True for a second name of the same file, false for a symbolic link.
    bool hard;
    int expected;
  } cases[] = {
      {"lib/pellixkit.txt", "lib/pellixkit.txt", true, 0},
#ifndef _WIN32
      {"lib/pellixkit.txt", "lib/pellixkit.txt", false, 1},
      {"lib", "lib", false, 1},
#endif
  };
  // A subfolder, so that "outside/" lies beside the folder being checked and not below it.
  std::string root = path("arduino/");
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.hard ? " (hard link)" : ""));
    write_file("outside/lib/pellixkit.txt", "9.99");
    make_dirs(root + "lib/");
    // The link needs a free name: in the "lib" case this removes the folder just made, while in
    // the file cases "lib/" stays as the parent.
    remove_tree(root + c.link);
    ASSERT_EQ(make_link(path(std::string("outside/") + c.target), root + c.link, c.hard), 0);
    clear_log();
    EXPECT_EQ(marker_of(root), c.expected);
    EXPECT_EQ(detection_log_text(), c.expected ? "" : refusal_log("9.99"));
    remove_tree(root);
  }
}

// The expected text is the error, one of the two rights texts, running_advice and, with the hint
// set, antivirus_advice. The leading newlines belong to the pieces and leave a blank line between
// them.
static const char admin_advice[] =
    "\n\nThe files or directories may have write permissions blocked or may be stored on a "
    "read-only disc or network drive.  Please try installing on a fresh copy of Arduino in your "
    "directory.\n";
static const char user_advice[] =
    "\n\nYou may need to run this installer with administrator access to install all files.  "
    "Please right click on this program and select \"Run as Administrator\"\n";
static const char running_advice[] =
    "\nPlease make sure you do not have a copy of Arduino running, as this can block writing to "
    "certain files.\n";
static const char antivirus_advice[] =
    "\nAnti-virus software can sometimes falsely interfere with writing this type of file.  If "
    "you are running an anti-virus program, you may need to temporarily disable it.\n";

struct AdviceCase {
  const char *what;
  bool admin;
  int antivirus_hint;
  std::string error;
};

// The longest last_error still fits whole: the text never needs cutting.
static const std::string longest_error(LAST_ERROR_SIZE - 1, 'e');

// Runs as root and as an unprivileged user, which Windows does not have.
#ifndef _WIN32
TEST_F(VersionMarkerTest, AdviceFollowsRightsAndEntryKind) {
  const AdviceCase cases[] = {
      {"administrator, library file", true, 0, "Unable to write file \"libraries/a.h\"."},
      {"administrator, tool executable", true, 1, "Unable to write file \"tools/a.exe\"."},
      {"user, library file", false, 0, "Unable to write file \"libraries/a.h\"."},
      {"user, tool executable", false, 1, "Unable to write file \"tools/a.exe\"."},
      {"administrator, longest error", true, 1, longest_error},
      {"user, longest error", false, 1, longest_error},
  };
  for (const AdviceCase &c : cases) {
    // Reported as a failure rather than skipped, and the loop goes on so that the remaining cases
    // still run.
    if (c.admin && geteuid() != 0) {
      ADD_FAILURE() << c.what << ": needs to run as root";
      continue;
    }
    // Passed through "%s" so that a percent sign in an error would not be taken as a format.
    set_error("%s", c.error.c_str());
    state.antivirus_hint = c.antivirus_hint;
    std::string expected = c.error + (c.admin ? admin_advice : user_advice) + running_advice +
                           (c.antivirus_hint ? antivirus_advice : "");
    ASSERT_LT(expected.size(), 1024u) << c.what;
    if (c.admin) {
      EXPECT_EQ(install_advice(), expected) << c.what;
      continue;
    }
    // The advice depends on the rights of the calling process, so install_advice is called inside
    // the unprivileged run and only the outcome of the comparison comes back.
    int status = run_unprivileged([&] { return expected == install_advice() ? 0 : 1; });
    EXPECT_EQ(status, 0) << c.what;
  }
}
#endif

TEST_F(VersionMarkerTest, AdviceIsRebuiltOnEveryCall) {
  set_error("first failure");
  state.antivirus_hint = 1;
  // The result is dropped: this call only leaves a longer text with the anti-virus part behind,
  // which would show in the second text if anything were reused.
  install_advice();
  set_error("second");
  state.antivirus_hint = 0;
  std::string text = install_advice();
  // rfind with position 0 matches only at the very start, so the text must begin with the new
  // error.
  EXPECT_EQ(text.rfind("second\n\n", 0), 0u) << text;
  EXPECT_EQ(text.find("Anti-virus"), std::string::npos) << text;
}
