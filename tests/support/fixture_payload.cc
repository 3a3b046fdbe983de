// fixture_payload.cc -- the payload table of unit tests, built in memory

#include "tests/support/fixture_payload.h"

#include "payload/payload.h"

// Builds the payload table from copies of the test's entries, held in file-level containers that
// the next call refills.
PayloadTable payload;

static std::vector<std::string> fixture_names;
static std::vector<const char *> fixture_name_ptrs;
static std::vector<uint32_t> fixture_sizes;
static std::vector<const unsigned char *> fixture_data;
static std::string fixture_content;

void payload_set(const std::vector<FixtureEntry> &entries) {
  fixture_names.clear();
  fixture_sizes.clear();
  fixture_content.clear();
  for (const FixtureEntry &entry : entries) {
    fixture_names.push_back(entry.name);
    fixture_sizes.push_back((uint32_t)entry.content.size());
    fixture_content += entry.content;
  }
  // Pointers are taken only once all names are stored, since a growing vector moves its strings.
  fixture_name_ptrs.clear();
  for (const std::string &name : fixture_names)
    fixture_name_ptrs.push_back(name.c_str());
  // The extra slot gives data() a real element even with no entries.
  fixture_data.assign(entries.size() + 1, nullptr);
  payload.count = (int)entries.size();
  payload.names = fixture_name_ptrs.data();
  payload.sizes = fixture_sizes.data();
  payload.data = fixture_data.data();
  // Contents lie end to end: after sizes 3 and 5, the third entry starts at 8.
  payload.content = (const unsigned char *)fixture_content.data();
  payload_open();
}
