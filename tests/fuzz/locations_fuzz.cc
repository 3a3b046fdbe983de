// locations_fuzz.cc -- fuzz target: the install locations text of a release

#include <string.h>

#include "core/installer_state.h"
#include "install/locations.h"
#include "tests/fuzz/fuzz_support.h"

// Looks up a fixed list of keys in the fuzzed text and joins each value found with a subfolder.
// The list includes an empty key and "T", which is only the start of TOOL_SUBDIR.
static const char *const keys[] = {
    "TOOL_SUBDIR",
    "ARMLIB_SUBDIR",
    "LIBRARY_SUBDIR",
    "CORES_SUBDIR",
    "KEYWORDS_SUBDIR",
    "VERSION_SUBDIR",
    "EXAMPLES_SUBDIR",
    "BOARDS_SUBDIR",
    "ARDUINO_JAR_FILE1",
    "ARDUINO_JAR_FILE2",
    "",
    "T",
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  strcpy(state.version_prefix, "1.6.7");
  // The length must match the five characters of "1.6.7" copied above.
  state.version_prefix_len = 5;
  fuzz_payload_set("1.6.7/WINDOWS/locations.txt", data, size);
  for (const char *key : keys) {
    const char *value = location_lookup(key);
    if (value)
      concat2(value, "theme/");
  }
  return 0;
}
