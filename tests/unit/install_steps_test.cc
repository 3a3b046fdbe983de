// The install loop: runs of class entries put into their jar with one
// rewrite, written before anything later, and failures that stop at the
// batch's first entry with the jar as it was.

#include <dirent.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/installer_state.h"
#include "install/install_steps.h"
#include "install/version_marker.h"
#include "install/last_error.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/release_locations.h"
#include "tests/support/temp_dir.h"

static const char PDE[] = "lib/pde.jar";
static const char CORE[] = "lib/arduino-core.jar";
static const char BASE[] = "processing/app/Base.class";
static const char EDITOR[] = "processing/app/Editor.class";
static const char SERIAL[] = "processing/app/Serial.class";
static const char MONITOR[] = "cc/arduino/packages/MonitorFactory.class";

// The jars as the sample Arduino 1.6.7 holds them before the install.
static const JarMembers PDE_BEFORE = {{BASE, "old Base"},
                                      {"processing/app/Sketch.class", "Sketch"}};
static const JarMembers CORE_BEFORE = {{SERIAL, "old Serial"}};

static const FixtureEntry LOCATIONS = {"1.6.7/WINDOWS/locations.txt", LOCATIONS_1_6};
static const FixtureEntry MARKER = {"pellixkit.txt", "1.27"};

// @returns the payload entry that puts `bytes` into `jar` as `member`
static FixtureEntry class_entry(const char *jar, const char *member, const char *bytes) {
  return {std::string("1.6.7/WINDOWS/") + (jar == PDE ? "pde.jar/" : "arduino-core.jar/") + member,
          bytes};
}

// @returns an example entry, written to examples/ + name
static FixtureEntry example(const char *name) {
  return {std::string("examples/Pellix/") + name, name};
}

// @returns the names in the folder `path`
static std::set<std::string> folder_names(const std::string &path) {
  std::set<std::string> names;
  DIR *folder = opendir(path.c_str());
  while (struct dirent *item = folder ? readdir(folder) : NULL) {
    if (item->d_name[0] != '.')
      names.insert(item->d_name);
  }
  if (folder)
    closedir(folder);
  return names;
}

class InstallStepsTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    snprintf(state.version_prefix, sizeof state.version_prefix, "1.6.7");
    state.version_prefix_len = 5;
    make_dirs(path("lib/"));
    ASSERT_EQ(make_jar(path(PDE), PDE_BEFORE), 0);
    ASSERT_EQ(make_jar(path(CORE), CORE_BEFORE), 0);
  }

  // Where entry `index` lands: a jar and member, or a file (member empty).
  std::pair<std::string, std::string> destination(int index) const {
    std::string name = payload.names[index];
    for (const char *jar : {PDE, CORE}) {
      std::string prefix = class_entry(jar, "", "").name;
      if (name.compare(0, prefix.size(), prefix) == 0)
        return {jar, name.substr(prefix.size())};
    }
    if (name == MARKER.name)
      return {"lib/pellixkit.txt", ""};
    return {name.compare(0, 9, "examples/") == 0 ? name : "", ""};
  }

  // @returns 1 if entry `index` is installed: its file or member holds its bytes
  int installed(int index) const {
    auto where = destination(index);
    std::string bytes((const char *)payload.data[index], payload.sizes[index]);
    if (where.second.empty())
      return read_file(where.first) == bytes;
    for (const auto &member : jar_members(path(where.first))) {
      if (member.first == where.second)
        return member.second == bytes;
    }
    return 0;
  }

  // @returns the members `jar` should hold after the whole payload: those
  // it held before, each class entry for it replacing or adding its member
  JarMembers expected_jar(const char *jar) const {
    JarMembers members = jar == PDE ? PDE_BEFORE : CORE_BEFORE;
    for (int i = 0; i < payload.count; i++) {
      auto where = destination(i);
      if (where.first != jar)
        continue;
      std::string bytes((const char *)payload.data[i], payload.sizes[i]);
      auto found = std::find_if(members.begin(), members.end(),
                                [&](const auto &member) { return member.first == where.second; });
      if (found != members.end())
        found->second = bytes;
      else
        members.emplace_back(where.second, bytes);
    }
    std::sort(members.begin(), members.end());
    return members;
  }

  // Runs the whole payload in slices of `seconds`. After each slice, a file
  // that is written must have every entry before it installed (nothing is
  // written while a class entry before it waits), and each state of a jar
  // that shows is counted: its rewrites, plus the state before.
  // @returns the last result of install_steps
  int run(double seconds) {
    state.install_index = 0;
    jar_states_.clear();
    int result = 0;
    for (int slices = 0; result == 0 && slices < 1000; slices++) {
      result = install_steps(held(dir()), seconds);
      for (int file = 0; file < payload.count; file++) {
        auto where = destination(file);
        if (where.first.empty() || !where.second.empty() || !installed(file))
          continue;
        for (int earlier = 0; earlier < file; earlier++)
          EXPECT_TRUE(destination(earlier).first.empty() || installed(earlier))
              << payload.names[file] << " is written before " << payload.names[earlier];
      }
      for (const char *jar : {PDE, CORE})
        jar_states_[jar].insert(jar_members(path(jar)));
    }
    return result;
  }

  // @returns the names in lib/ that are neither jars nor the marker: what
  // a rewrite left behind
  std::set<std::string> leftovers() const {
    std::set<std::string> names = folder_names(path("lib/"));
    for (const char *name : {"pde.jar", "arduino-core.jar", "pellixkit.txt"})
      names.erase(name);
    return names;
  }

  std::map<std::string, std::set<JarMembers>> jar_states_;
};

struct BatchCase {
  const char *what;
  std::vector<FixtureEntry> entries;
  size_t pde_rewrites;
  size_t core_rewrites;
};

TEST_F(InstallStepsTest, RunsOfClassEntriesGoIntoTheirJarWithOneRewriteEach) {
  const BatchCase cases[] = {
      {"classes alternating between the two jars",
       {LOCATIONS, class_entry(PDE, BASE, "new Base"), class_entry(CORE, SERIAL, "new Serial"),
        class_entry(PDE, EDITOR, "Editor"), class_entry(CORE, MONITOR, "Monitor"), MARKER},
       2,
       2},
      {"a single-member batch between files",
       {LOCATIONS, example("A/A.pde"), class_entry(PDE, BASE, "new Base"), example("B/B.pde"),
        MARKER},
       1,
       0},
      {"a batch across entries passed over",
       {LOCATIONS,
        class_entry(PDE, BASE, "new Base"),
        {"1.6.7/WINDOWS/pde.jar.1.27-beta1", "PK"},
        {"1.0.6/WINDOWS/pde.jar/processing/app/Other.class", "1.0.6"},
        {"libraries/Bounce.txt", "about Bounce"},
        class_entry(PDE, EDITOR, "Editor"),
        example("A/A.pde"),
        MARKER},
       1,
       0},
      {"a batch that ends the payload",
       {LOCATIONS, example("A/A.pde"), class_entry(CORE, SERIAL, "new Serial"),
        class_entry(CORE, MONITOR, "Monitor")},
       0,
       1},
  };
  for (const BatchCase &c : cases) {
    payload_set(c.entries);
    // Slices of no time handle one entry each and so show every state the
    // jars pass through; one long slice runs the whole payload at once.
    for (double seconds : {0.0, 60.0}) {
      SCOPED_TRACE(std::string(c.what) + (seconds > 0 ? ", one slice" : ", slices of no time"));
      ASSERT_EQ(make_jar(path(PDE), PDE_BEFORE), 0);
      ASSERT_EQ(make_jar(path(CORE), CORE_BEFORE), 0);
      EXPECT_EQ(run(seconds), 1) << get_last_error();
      EXPECT_EQ(state.install_index, payload.count);
      for (int i = 0; i < payload.count; i++)
        EXPECT_TRUE(destination(i).first.empty() || installed(i)) << payload.names[i];
      for (const char *jar : {PDE, CORE}) {
        EXPECT_EQ(jar_members(path(jar)), expected_jar(jar)) << jar;
        EXPECT_TRUE(unzip_test_passes(path(jar))) << jar;
      }
      if (seconds == 0) {
        EXPECT_EQ(jar_states_[PDE].size(), c.pde_rewrites + 1);
        EXPECT_EQ(jar_states_[CORE].size(), c.core_rewrites + 1);
      }
      EXPECT_TRUE(leftovers().empty());
      remove_tree(path("examples/"));
      unlink(path("lib/pellixkit.txt").c_str());
    }
  }
}

// The rewrite fails because "nobody" may read the jar but not create the
// new one beside it: the jar stays as it was, the run stops at the batch's
// first entry with its message, and what came before stays installed.
TEST_F(InstallStepsTest, BatchThatCannotBeWrittenStopsAtItsFirstEntry) {
  const struct {
    const char *first;
    const char *message;
  } cases[] = {
      {BASE, "Unable to write changes to \"lib/pde.jar\", replacing object "
             "\"processing/app/Base.class\"."},
      {EDITOR, "Unable to write changes to \"lib/pde.jar\", adding object "
               "\"processing/app/Editor.class\"."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    const char *second = c.first == BASE ? EDITOR : BASE;
    payload_set({LOCATIONS,
                 example("A/A.pde"),
                 class_entry(PDE, c.first, "first"),
                 {"1.6.7/WINDOWS/pde.jar.1.27-beta1", "PK"},
                 class_entry(PDE, second, "second"),
                 example("B/B.pde"),
                 MARKER});
    give_to_nobody(dir());
    ASSERT_EQ(chown(path("lib/").c_str(), 0, 0), 0);
    std::string root = dir();
    int status = run_unprivileged([&] {
      state.install_index = 0;
      int result;
      while ((result = install_steps(held(root), 0)) == 0) {
      }
      if (result != -1)
        return 1;
      if (state.install_index != 2)
        return 2;
      if (strcmp(get_last_error(), c.message) != 0)
        return 3;
      return state.antivirus_hint == 1 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(jar_members(path(PDE)), PDE_BEFORE);
    EXPECT_TRUE(unzip_test_passes(path(PDE)));
    EXPECT_TRUE(installed(1));
    EXPECT_FALSE(installed(5));
    EXPECT_EQ(read_file("lib/pellixkit.txt"), "<missing>");
    EXPECT_TRUE(leftovers().empty());
    remove_tree(path("examples/"));
  }
}

// A jar that cannot be opened once the run has begun (it went away
// since the run's check) fails at its own entry, as it always did; the
// batch of the other jar before it is written first.
TEST_F(InstallStepsTest, JarThatCannotBeOpenedFailsAtItsEntryAfterTheBatchBefore) {
  payload_set({LOCATIONS, class_entry(PDE, BASE, "new Base"), class_entry(PDE, EDITOR, "Editor"),
               class_entry(CORE, SERIAL, "new Serial"), example("A/A.pde"), MARKER});
  state.install_index = 0;
  int result = install_steps(held(dir()), 0);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(unlink(path(CORE).c_str()), 0);
  while ((result = install_steps(held(dir()), 0)) == 0) {
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(state.install_index, 3);
  EXPECT_STREQ(get_last_error(), "Unable to open file \"lib/arduino-core.jar\".");
  EXPECT_EQ(jar_members(path(PDE)), expected_jar(PDE));
  EXPECT_FALSE(installed(4));
  EXPECT_EQ(folder_names(path("lib/")), std::set<std::string>({"pde.jar"}));
}

// A place the run would write under that it cannot reach stops the run
// before its first entry, naming the path, with nothing written: neither
// the files before it nor the jars. A jar that cannot be opened is told
// as a jar failure is, with the advice on scanners (the hint set).
TEST_F(InstallStepsTest, PlaceOutOfReachStopsTheRunBeforeAnythingIsWritten) {
  const struct {
    const char *what;
    const char *blocked; // a file made at this name below the folder, or null
    const char *gone;    // a jar removed, or null
    std::string message;
    install_refusal refusal; // what kind of refusal it is
    int hint;                // antivirus_hint afterwards
  } cases[] = {
      {"a jar that is missing", NULL, CORE,
       "Unable to open file \"lib/arduino-core.jar\". Nothing was installed.", REFUSAL_JAR, 1},
      {"a jar that is no zip file", NULL, NULL,
       "Unable to open file \"lib/arduino-core.jar\". Nothing was installed.", REFUSAL_JAR, 1},
      {"a file where a folder goes", "examples/Pellix", NULL,
       "Unable to open directory \"" + dir() + "examples/Pellix/\". Nothing was installed.",
       REFUSAL_UNREACHABLE, 0},
  };
  payload_set({LOCATIONS, example("A/A.pde"), class_entry(PDE, BASE, "new Base"),
               class_entry(CORE, SERIAL, "new Serial"), example("B/B.pde"), MARKER});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(make_jar(path(PDE), PDE_BEFORE), 0);
    if (c.gone)
      ASSERT_EQ(unlink(path(c.gone).c_str()), 0);
    else if (c.blocked)
      ASSERT_EQ(make_jar(path(CORE), CORE_BEFORE), 0);
    else
      write_file(CORE, "not a zip file");
    if (c.blocked) {
      make_dirs(path("examples/"));
      write_file(c.blocked, "a file");
    }
    state.install_index = 0;
    state.antivirus_hint = 0;
    EXPECT_EQ(install_steps(held(dir()), 60.0), -1);
    EXPECT_EQ(state.install_index, 0);
    EXPECT_EQ(get_last_error(), c.message);
    EXPECT_EQ(state.refusal, c.refusal);
    EXPECT_EQ(state.antivirus_hint, c.hint);
    // What both programs show: the message, then the advice.
    std::string advice = install_advice();
    EXPECT_EQ(advice.rfind(c.message + "\n\n", 0), 0u) << advice;
    EXPECT_EQ(advice.find("Anti-virus software") != std::string::npos, c.hint == 1) << advice;
    EXPECT_EQ(jar_members(path(PDE)), PDE_BEFORE);
    EXPECT_FALSE(installed(1));
    EXPECT_EQ(read_file("lib/pellixkit.txt"), "<missing>");
    EXPECT_TRUE(leftovers().empty());
    remove_tree(path("examples/"));
  }
}

// A link in the Arduino folder, to a folder or file outside it.
struct LinkCase {
  const char *link;    // the link's path below the Arduino folder
  const char *target;  // what it leads to, below the outside folder
  bool hard;           // a hard link to a file, else a symbolic link
  const char *refusal; // the message's end after the link's quoted name
};

static const char LINK_REFUSAL[] =
    " is a link.  The installer does not follow links inside the Arduino folder. Nothing was "
    "installed.";

// Links planted below the Arduino folder by someone who may write there,
// as for an installer run with administrator rights: the run never writes,
// patches or deletes outside through them. The check before the first
// write walks as the run does, so it meets the link and stops the run,
// naming it, with nothing written.
class LinkedEntryTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    snprintf(state.version_prefix, sizeof state.version_prefix, "1.6.7");
    state.version_prefix_len = 5;
    payload_set({LOCATIONS,
                 {"diskforge.exe", "tool"},
                 {"1.6.7/boards.txt", "boards"},
                 class_entry(PDE, BASE, "new Base"),
                 {"cores/pellix/Udp.h", "// this file no longer used\n"},
                 {"cores/pellix/Arduino.h", "header"},
                 example("A/A.pde"),
                 MARKER});
  }

  // Makes a sample Arduino folder at `rel`, with an obsolete Udp.h and the
  // jars, and an outside folder holding files of the same names.
  void make_folders(const std::string &rel) {
    make_dirs(path(rel + "hardware/tools/"));
    write_file(rel + "hardware/pellix/avr/cores/pellix/Udp.h", "installed earlier");
    make_dirs(path(rel + "lib/"));
    ASSERT_EQ(make_jar(path(rel + PDE), PDE_BEFORE), 0);
    for (const char *file : {"tools/diskforge.exe", "cores/Udp.h", "cores/Arduino.h", "boards.txt",
                             "pellixkit.txt", "examples/readme.txt"})
      write_file(std::string("outside/") + file, std::string("outside ") + file);
    ASSERT_EQ(make_jar(path("outside/pde.jar"), PDE_BEFORE), 0);
  }

  // Runs as a caller does: the folder held from the first entry to the end.
  // @returns 1 when every entry is handled, -1 when the run stopped
  int run_to_end(const std::string &root) {
    state.install_index = 0;
    int result;
    while ((result = install_steps(held(root), 0)) == 0) {
    }
    release_held();
    return result;
  }
};

TEST_F(LinkedEntryTest, RunStopsBeforeAnyWriteAtALinkAndLeavesWhatIsOutsideAlone) {
  const LinkCase cases[] = {
      {"hardware/tools", "tools", false, LINK_REFUSAL},
      {"lib", "", false, LINK_REFUSAL},
      {"lib/pde.jar", "pde.jar", false, LINK_REFUSAL},
      // The obsolete Udp.h is deleted through its folder or is itself the link.
      {"hardware/pellix/avr/cores/pellix", "cores", false, LINK_REFUSAL},
      {"hardware/pellix/avr/cores/pellix/Udp.h", "cores/Udp.h", false, LINK_REFUSAL},
      // A link to nothing yet would create the folder outside.
      {"examples", "examples/new", false, LINK_REFUSAL},
      {"lib/pellixkit.txt", "pellixkit.txt", false, LINK_REFUSAL},
  };
  for (const LinkCase &c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.hard ? " (hard link)" : " (symbolic link)"));
    make_folders("arduino/");
    std::string link = path(std::string("arduino/") + c.link);
    std::string target = path(std::string("outside/") + c.target);
    remove_tree(link);
    ASSERT_EQ(make_link(target, link, c.hard), 0);
    const std::map<std::string, std::string> outside = tree_files(path("outside/"));
    const std::map<std::string, std::string> inside = tree_files(path("arduino/"));

    EXPECT_EQ(run_to_end(path("arduino/")), -1);
    EXPECT_EQ(state.install_index, 0);
    EXPECT_EQ(get_last_error(), "\"" + std::string(c.link) + "\"" + c.refusal);
    EXPECT_EQ(tree_files(path("arduino/")), inside) << "nothing written";
    EXPECT_EQ(tree_files(path("outside/")), outside);
    EXPECT_EQ(jar_members(path("outside/pde.jar")), PDE_BEFORE);
    remove_tree(path("arduino/"));
    remove_tree(path("outside/"));
  }
}

// A file, a jar and an obsolete file with other names, one of them
// outside: the run replaces the file and the jar by new files at their
// names and deletes the obsolete file's name, so the other names keep
// their content.
TEST_F(LinkedEntryTest, FilesWithOtherNamesAreReplacedAndTheOtherNamesKeepTheirContent) {
  const struct {
    const char *link;   // below the Arduino folder
    const char *target; // below the outside folder
  } cases[] = {
      {"hardware/pellix/avr/boards.txt", "boards.txt"},
      {"lib/pde.jar", "pde.jar"},
      {"hardware/pellix/avr/cores/pellix/Udp.h", "cores/Udp.h"},
  };
  make_folders("arduino/");
  for (const auto &c : cases) {
    std::string link = path(std::string("arduino/") + c.link);
    remove_tree(link);
    make_dirs(link.substr(0, link.rfind('/') + 1));
    ASSERT_EQ(make_link(path(std::string("outside/") + c.target), link, true), 0) << c.link;
  }
  const std::map<std::string, std::string> outside = tree_files(path("outside/"));
  EXPECT_EQ(run_to_end(path("arduino/")), 1) << get_last_error();
  EXPECT_EQ(tree_files(path("outside/")), outside);
  EXPECT_EQ(read_file("arduino/hardware/pellix/avr/boards.txt"), "boards");
  JarMembers installed = PDE_BEFORE;
  installed[0].second = "new Base";
  EXPECT_EQ(jar_members(path("arduino/lib/pde.jar")), installed);
  EXPECT_EQ(read_file("arduino/hardware/pellix/avr/cores/pellix/Udp.h"), "<missing>");
}

// A user may keep Arduino elsewhere and choose it through a link: only
// what is below the chosen folder is checked.
TEST_F(LinkedEntryTest, ChosenFolderMayItselfBeALink) {
  make_folders("arduino/");
  ASSERT_EQ(make_link(path("arduino"), path("chosen"), false), 0);
  EXPECT_EQ(run_to_end(path("chosen/")), 1) << get_last_error();
  EXPECT_EQ(read_file("arduino/hardware/tools/diskforge.exe"), "tool");
  EXPECT_EQ(read_file("arduino/hardware/pellix/avr/cores/pellix/Udp.h"), "<missing>");
  EXPECT_EQ(read_file("arduino/lib/pellixkit.txt"), "1.27");
}
