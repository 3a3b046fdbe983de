// fixture_payload.h -- payload tables built by tests, entry by entry

#ifndef PELLIXKIT_TESTS_SUPPORT_FIXTURE_PAYLOAD_H
#define PELLIXKIT_TESTS_SUPPORT_FIXTURE_PAYLOAD_H

#include <stdint.h>

#include <string>
#include <vector>

// file_bytes, for loading real files into a fixture
#include "tests/support/temp_dir.h"

struct FixtureEntry {
  std::string name;    // entry name
  std::string content; // entry bytes
};

// Makes `payload` the table of `entries`, in that order, and fixes it up.
void payload_set(const std::vector<FixtureEntry> &entries);

// Makes `payload` a table of one entry whose bytes stay where they are
// (for instance in the program's file, as a generated table's are).
void payload_set_in_place(const char *name, const char *bytes, uint32_t size);

#endif
