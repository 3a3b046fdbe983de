// Putting class files into jars: replace, add, and failures that leave the jar as it was.

#include <dirent.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/jar_files.h"
#include "tests/support/temp_dir.h"

static const char MANIFEST[] = "META-INF/MANIFEST.MF";
static const char BASE[] = "processing/app/Base.class";
// The space after \xbe ends the hex escape. A hex digit in its place would be read as part of the
// same escape.
static const char NEW_BYTES[] = "\xca\xfe\xba\xbe new Base";

// @returns the names in the folder `path`
static std::vector<std::string> folder_names(const std::string &path) {
  std::vector<std::string> names;
  DIR *folder = opendir(path.c_str());
  // A folder that cannot be opened gives the same empty list as one without entries.
  if (!folder)
    return names;
  while (struct dirent *item = readdir(folder)) {
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
      names.push_back(item->d_name);
  }
  closedir(folder);
  // readdir promises no order, so the names are sorted to let tests compare them with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

class JarPatchTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The single payload entry is what the index 0 in the patch_jar calls selects. The member name
    // is passed separately: adding MonitorFactory.class also stores NEW_BYTES, although the
    // payload path names Base.class.
    payload_set({{"1.6.7/WINDOWS/pde.jar/processing/app/Base.class", NEW_BYTES}});
    make_dirs(path("lib/"));
  }
};

struct PatchCase {
  const char *what;
  JarMembers before;
  const char *member;
  // Lists the whole jar and not just the patched member, so a lost or altered neighbour fails the
  // row as well. In the last row, processing/app/base.class must survive beside Base.class, which
  // shows that member names are matched with their case.
  JarMembers after;
};

TEST_F(JarPatchTest, ReplacesOrAddsTheMember) {
  const std::string manifest = "Manifest-Version: 1.0\n";
  const PatchCase cases[] = {
      {"replace",
       {{MANIFEST, manifest}, {BASE, "old Base"}},
       BASE,
       {{MANIFEST, manifest}, {BASE, NEW_BYTES}}},
      {"add with its directories",
       {{MANIFEST, manifest}},
       "cc/arduino/packages/MonitorFactory.class",
       {{MANIFEST, manifest}, {"cc/arduino/packages/MonitorFactory.class", NEW_BYTES}}},
      {"add beside a name differing in case",
       {{"processing/app/base.class", "lower"}},
       BASE,
       {{BASE, NEW_BYTES}, {"processing/app/base.class", "lower"}}},
  };
  std::string jar = path("lib/pde.jar");
  for (const PatchCase &c : cases) {
    // Each row builds its jar anew at the same path, so no row depends on what the one before it
    // patched.
    ASSERT_EQ(make_jar(jar, c.before), 0) << c.what;
    EXPECT_EQ(patch_jar(held(dir()), c.member, 0, "lib/pde.jar"), 0)
        << c.what << ": " << get_last_error();
    EXPECT_EQ(jar_members(jar), c.after) << c.what;
    EXPECT_TRUE(unzip_test_passes(jar)) << c.what;
  }
}

TEST_F(JarPatchTest, MissingJarFailsAndIsNotCreated) {
  EXPECT_EQ(patch_jar(held(dir()), BASE, 0, "lib/arduino-core.jar"), -1);
  EXPECT_STREQ(get_last_error(), "Unable to open file \"lib/arduino-core.jar\".");
  // SetUp made lib/ empty, so this rules out both a new jar and a leftover working file.
  EXPECT_TRUE(folder_names(path("lib/")).empty());
}

TEST_F(JarPatchTest, FileThatIsNotAZipFailsAndKeepsItsBytes) {
  write_file("lib/pde.jar", "this is no zip archive");
  EXPECT_EQ(patch_jar(held(dir()), BASE, 0, "lib/pde.jar"), -1);
  // The message is the same as for a missing jar. What differs is that a file exists here, and its
  // bytes must stay.
  EXPECT_STREQ(get_last_error(), "Unable to open file \"lib/pde.jar\".");
  EXPECT_EQ(read_file("lib/pde.jar"), "this is no zip archive");
}

TEST_F(JarPatchTest, JarFarLargerThanAnyArduinoJarIsRefusedUnread) {
  // Sparse: the bytes a run would read are never written here.
  write_file("lib/pde.jar", "");
  std::filesystem::resize_file(path("lib/pde.jar"), (uintmax_t)MAX_JAR_BYTES + 1);
  EXPECT_EQ(patch_jar(held(dir()), BASE, 0, "lib/pde.jar"), -1);
  EXPECT_STREQ(get_last_error(), "\"lib/pde.jar\" is larger than 64 MiB, far larger than any "
                                 "Arduino jar.  The installer does not read it.");
  EXPECT_EQ(folder_names(path("lib/")), std::vector<std::string>{"pde.jar"});
}

TEST_F(JarPatchTest, PathsTooLongAreRefusedNamingTheJar) {
  std::string long_jar = "lib/" + std::string(252, 'j'); // 256 characters
  // Pads the root to 250 characters plus the slash, 251 in all. With the 11 of "lib/pde.jar" the
  // full path has 262, though the jar path itself is short. The subtraction is unsigned, so dir()
  // must not be longer than 250 characters.
  std::string deep_root = dir() + std::string(250 - dir().size(), 'r') + "/";
  make_dirs(deep_root + "lib/");
  // The jar really exists below the deep root, so the refusal there is not due to a missing file.
  ASSERT_EQ(make_jar(deep_root + "lib/pde.jar", {{BASE, "old"}}), 0);
  struct {
    const char *what;
    std::string root;
    std::string jar;
  } cases[] = {
      {"jar path", dir(), long_jar},
      {"full path", deep_root, "lib/pde.jar"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(patch_jar(held(c.root), BASE, 0, c.jar.c_str()), -1) << c.what;
    std::string named = "Unable to open file \"" + c.jar + "\": ";
    // Only the start of the message is compared, up to the colon after the jar name. The reason
    // that follows it is left open.
    EXPECT_EQ(std::string(get_last_error()).substr(0, named.size()), named) << c.what;
  }
  EXPECT_EQ(jar_members(deep_root + "lib/pde.jar"), JarMembers({{BASE, "old"}}));
}

// A jar below a link and a jar that is a link are refused and named, and
// a jar with other names is rewritten as a new file at its name: the
// outside jar keeps its bytes and gets no rewrite beside it.
TEST_F(JarPatchTest, JarThroughALinkIsRefusedAndOneWithOtherNamesKeepsThem) {
  const struct {
    const char *link;   // below the Arduino folder
    const char *target; // below the outside folder
    bool hard;
    const char *message; // "" when the jar is patched
  } cases[] = {
      {"lib/pde.jar", "pde.jar", true, ""},
#ifndef _WIN32
      {"lib/pde.jar", "pde.jar", false,
       "\"lib/pde.jar\" is a link.  The installer does not follow links inside the Arduino "
       "folder."},
      {"lib", "", false,
       "\"lib\" is a link.  The installer does not follow links inside the Arduino folder."},
#endif
  };
  const JarMembers before = {{MANIFEST, "Manifest-Version: 1.0\n"}, {BASE, "old Base"}};
  std::string root = path("arduino/");
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.hard ? " (hard link)" : ""));
    make_dirs(root + "lib/");
    make_dirs(path("outside/"));
    ASSERT_EQ(make_jar(path("outside/pde.jar"), before), 0);
    remove_tree(root + c.link);
    ASSERT_EQ(make_link(path(std::string("outside/") + c.target), root + c.link, c.hard), 0);
    EXPECT_EQ(patch_jar(held(root), BASE, 0, "lib/pde.jar"), c.message[0] ? -1 : 0);
    EXPECT_STREQ(get_last_error(), c.message);
    if (!c.message[0]) {
      EXPECT_EQ(jar_members(root + "lib/pde.jar"),
                JarMembers({{MANIFEST, "Manifest-Version: 1.0\n"}, {BASE, NEW_BYTES}}));
    }
    EXPECT_EQ(jar_members(path("outside/pde.jar")), before);
    EXPECT_EQ(folder_names(path("outside/")), std::vector<std::string>({"pde.jar"}));
    release_held(); // the next case makes another folder at the path
    remove_tree(root);
    remove_tree(path("outside/"));
  }
}

// The new file a run killed while it rewrote the jar left beside it goes
// with the next rewrite; names of the same look that are not the run's
// own stay.
TEST_F(JarPatchTest, ALeftoverOfAKilledRewriteGoesWithTheNextOne) {
  const JarMembers before = {{MANIFEST, "Manifest-Version: 1.0\n"}, {BASE, "old Base"}};
  ASSERT_EQ(make_jar(path("lib/pde.jar"), before), 0);
  write_file("lib/pde.jar.pellixkit-new-0123456789abcdef", "a killed run's new jar");
  const std::vector<std::string> kept = {"pde.jar.backup", "pde.jar.pellixkit-new-0123",
                                         "pde.jar.pellixkit-new-0123456789abcdeg",
                                         "other.jar.pellixkit-new-0123456789abcdef"};
  for (const std::string &name : kept)
    write_file("lib/" + name, "not the run's");
  ASSERT_EQ(patch_jar(held(dir()), BASE, 0, "lib/pde.jar"), 0) << get_last_error();
  std::vector<std::string> names = kept;
  names.push_back("pde.jar");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder_names(path("lib/")), names);
}

TEST_F(JarPatchTest, JarInAFolderThatCannotBeWrittenKeepsItsContent) {
  SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  const JarMembers before = {{MANIFEST, "Manifest-Version: 1.0\n"}, {BASE, "old Base"}};
  const struct {
    const char *member;
    // The wording depends on whether the jar already has the member: Base.class is in `before` and
    // gives "replacing", Added.class is not and gives "adding".
    const char *message;
  } cases[] = {
      {BASE, "Unable to write changes to \"lib/pde.jar\", replacing object "
             "\"processing/app/Base.class\"."},
      {"cc/arduino/Added.class", "Unable to write changes to \"lib/pde.jar\", adding object "
                                 "\"cc/arduino/Added.class\"."},
  };
  std::string jar = path("lib/pde.jar");
  ASSERT_EQ(make_jar(jar, before), 0);
  std::string root = dir();
  for (const auto &c : cases) {
    // The folder stays root's, so "nobody" may read the jar but not replace it.
    int status = run_unprivileged([&] {
      if (patch_jar(held(root), c.member, 0, "lib/pde.jar") != -1)
        return 1;
      // The returned number tells the failures apart: 1 if patch_jar did not return -1, 2 if it
      // failed with another message.
      return strcmp(get_last_error(), c.message) == 0 ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << c.member;
    EXPECT_TRUE(unzip_test_passes(jar)) << c.member;
    // The jar is made once, before the loop, so the second row also relies on the first having
    // left it unchanged.
    EXPECT_EQ(jar_members(jar), before) << c.member;
    EXPECT_EQ(folder_names(path("lib/")), std::vector<std::string>({"pde.jar"})) << c.member;
  }
}
