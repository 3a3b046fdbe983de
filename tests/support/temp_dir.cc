// temp_dir.cc -- per-test installer state and temporary folders

#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <FL/Fl_Text_Buffer.H>

#include "core/installer_state.h"
#include "core/portable.h"
#include "install/file_closer.h"
#include "install/folder_below.h"

// Gives each test a fresh installer state and its own temporary folder, with helpers to make, read
// and list files. SetUp records TMPDIR before the test can change it; TearDown restores it,
// releases the folder kept by held, and only then deletes the tree.
void reset_installer_state(void) {
  state = InstallerState();
}

std::string detection_log_text(void) {
  char *text = state.detection_log->text();
  std::string copy = text;
  // The text buffer hands out an allocated copy that the caller must free.
  free(text);
  return copy;
}

void TempDirTest::SetUp() {
  reset_installer_state();
  const char *tmpdir = getenv("TMPDIR");
  // Kept apart from the value so that an unset TMPDIR is unset again afterwards.
  had_tmpdir_ = tmpdir != nullptr;
  saved_tmpdir_ = tmpdir ? tmpdir : "";
  dir_ = make_temp_folder("pellixkit-test-");
  ASSERT_FALSE(dir_.empty());
}

void TempDirTest::TearDown() {
  // Tests point TMPDIR into their folder; the next test starts from the suite's.
  set_environment("TMPDIR", had_tmpdir_ ? saved_tmpdir_.c_str() : nullptr);
  // Folders the install held open there would stay on Windows.
  release_held();
  if (!dir_.empty())
    remove_tree(dir_);
}

// The folder held for a test by held().
static held_folder test_folder = {-1, ""};

// Asking again for the same root reuses the hold; another root releases it first. The result
// points to one static object, so a later call changes what earlier pointers show.
const held_folder *held(const std::string &root) {
  if (test_folder.handle != -1 && root == test_folder.name)
    return &test_folder;
  release_held();
  hold_arduino_folder(root.c_str(), NULL, &test_folder);
  return &test_folder;
}

void release_held(void) {
  release_arduino_folder(&test_folder);
}

void TempDirTest::write_file(const std::string &rel, const std::string &content) const {
  std::string full = dir_ + rel;
  // For "lib/a.txt" this makes the folder up to and including "lib/".
  make_dirs(full.substr(0, full.rfind('/') + 1));
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempDirTest::read_file(const std::string &rel) const {
  // On 64-bit Windows a file just written may still be open on the close
  // pool's threads, a replaced one with the delete access of its rename,
  // which a reader that does not share deleting cannot open past: the
  // test reads once the writer's closes are done, as the install's marker
  // is written. A close that failed is left for the test to be told.
  int unused;
  if (!close_failed())
    wait_for_closes(&unused);
  std::ifstream in(dir_ + rel, std::ios::binary);
  if (!in)
    return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A missing file and an empty one both give an empty string, unlike read_file.
std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void make_dirs(const std::string &path) {
  // For "/a/b" the loop makes "/a" and the call after it "/a/b".
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    make_one_dir(path.substr(0, at).c_str());
  make_one_dir(path.c_str());
}

int make_link(const std::string &target, const std::string &link, bool hard) {
  std::error_code error;
  if (hard)
    std::filesystem::create_hard_link(target, link, error);
  else
    std::filesystem::create_symlink(target, link, error);
  return error ? -1 : 0;
}

// Folders get a trailing "/" and links a "-> " value, so a change of kind shows up in a
// comparison. A path that cannot be opened gives an empty map.
std::map<std::string, std::string> tree_files(const std::string &path) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (const auto &item : std::filesystem::recursive_directory_iterator(path, error)) {
    std::string rel = item.path().lexically_relative(path).generic_string();
    // Links are tested first because is_directory follows them and would report a link to a folder
    // as a folder.
    if (item.is_symlink())
      found[rel] = "-> " + std::filesystem::read_symlink(item.path()).generic_string();
    else if (item.is_directory())
      found[rel + "/"] = "";
    else
      found[rel] = file_bytes(item.path().string());
  }
  return found;
}
