// criteria_fuzz.cc -- fuzz target: a criteria file and the jar its zipcksum lines name
//
// The input is the criteria text up to its first NUL byte; the bytes after
// it become lib/pde.jar of a small Arduino-like folder.

#include <string.h>

#include "arduino/criteria.h"
#include "core/detection_log.h"
#include "install/folder_below.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  create_detection_log();
  fuzz_write_file("lib/version.txt", "1.0.6\n", 6);
  fuzz_write_file("examples/blink.ino", "", 0);
  fuzz_write_file("arduino.exe", "", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const uint8_t *nul = (const uint8_t *)memchr(data, 0, size);
  size_t text_size = nul ? (size_t)(nul - data) : size;
  const uint8_t *jar = nul ? nul + 1 : data + size;
  fuzz_write_file("lib/pde.jar", jar, (size_t)(data + size - jar));
  fuzz_payload_set("1.0.6/WINDOWS/directory_criteria.txt", data, text_size);
  clear_log();
  held_folder held;
  hold_arduino_folder(fuzz_dir().c_str(), NULL, &held);
  check_criteria(&held, 0);
  release_arduino_folder(&held);
  return 0;
}
