// version_marker_fuzz.cc -- fuzz target: the version marker of an Arduino folder

#include "core/detection_log.h"
#include "install/folder_below.h"
#include "install/version_marker.h"
#include "tests/fuzz/fuzz_support.h"

// Runs the version marker check on each input, written as lib/pellixkit.txt; the log is created
// once here, then cleared per input, and the folder is held only around the check.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  create_detection_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_write_file("lib/pellixkit.txt", data, size);
  clear_log();
  held_folder held;
  hold_arduino_folder(fuzz_dir().c_str(), NULL, &held);
  check_version_marker(&held);
  release_arduino_folder(&held);
  return 0;
}
