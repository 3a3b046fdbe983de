// payload.h -- the files the installer carries inside itself
//
// Three parallel sequences (names, sizes, data addresses) over one content
// block that holds every entry's bytes back to back in table order. The
// table is generated at build time from a directory tree; tests may link a
// table of their own instead.

#ifndef PELLIXKIT_PAYLOAD_PAYLOAD_H
#define PELLIXKIT_PAYLOAD_PAYLOAD_H

#include <stdint.h>

struct PayloadTable {
  int count;                    // number of entries
  const char *const *names;     // entry names, "/" separated, unique per position
  const uint32_t *sizes;        // content bytes of each entry
  const unsigned char **data;   // start of each entry's bytes, filled by payload_fixup
  const unsigned char *content; // the content block, entries back to back
  const uint32_t *crcs; // the CRC-32 of each entry's bytes, or null (payload_crc works it out)
};

// The table in use, defined by the generated table (or a test's own).
extern PayloadTable payload;

// Computes every entry's data address from the sizes.
// @returns the entry count
int payload_fixup(void);

// @returns the CRC-32 of entry `index`'s bytes: from the table, or worked
// out here for a table without them (a test's)
uint32_t payload_crc(int index);

// @returns the index of the first entry named exactly `name`, or -1
int payload_find(const char *name);

#endif
