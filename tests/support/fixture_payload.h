// fixture_payload.h -- payload tables built by tests, entry by entry

#ifndef PELLIXKIT_TESTS_SUPPORT_FIXTURE_PAYLOAD_H
#define PELLIXKIT_TESTS_SUPPORT_FIXTURE_PAYLOAD_H

#include <string>
#include <vector>

struct FixtureEntry {
  std::string name;    // entry name
  std::string content; // entry bytes
};

// Makes `payload` the table of `entries`, in that order, and fixes it up.
void payload_set(const std::vector<FixtureEntry> &entries);

// @returns the bytes of the file at `path` (for loading real files into a fixture)
std::string file_bytes(const std::string &path);

#endif
