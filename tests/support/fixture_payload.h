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

#endif
