// payload.h -- the files the installer carries inside itself
//
// Every entry's name and size in table order, and its bytes while they are
// at hand. A generated table carries its content compressed with
// Zstandard in two frames: what start-up reads (the driver package, the
// pictures, the library descriptions, each release's criteria and
// locations, every entry of a few bytes) in a small one that payload_open
// unpacks at once, and everything else in one frame that is unpacked in
// table order ahead of the install (payload_wait), so that memory holds a
// bounded window of it. Tests may link a plain table of their own, whose
// content block holds every entry's bytes back to back.

#ifndef PELLIXKIT_PAYLOAD_PAYLOAD_H
#define PELLIXKIT_PAYLOAD_PAYLOAD_H

#include <stdint.h>

// What each entry's flag says of it.
enum PayloadFlag {
  PAYLOAD_AT_START = 1, // its bytes are in the start-up frame, at hand from payload_open on
  PAYLOAD_KEPT = 2,     // a later alias names it: its bytes stay until the last alias is passed
  PAYLOAD_ALIAS = 4,    // an alias, which the install writes from the bytes of the entry it names
};

// The compressed content of a generated table.
struct PayloadPacking {
  const unsigned char *bytes; // the start-up frame, then the install frame
  uint64_t start_size;        // compressed bytes of the start-up frame
  uint64_t size;              // compressed bytes of both frames
  const unsigned char *flags; // PayloadFlag bits of each entry
  uint32_t checksum;          // CRC-32 of the names, the sizes and `bytes`, made at build time
};

struct PayloadTable {
  int count;                    // number of entries
  const char *const *names;     // entry names, "/" separated, unique per position
  const uint32_t *sizes;        // content bytes of each entry
  const unsigned char **data;   // each entry's bytes while at hand, else null
  const unsigned char *content; // a plain table's content block, entries back to back, or null
  const PayloadPacking *packed; // a generated table's compressed content, or null
  const uint32_t *crcs; // the CRC-32 of each entry's bytes, or null (payload_crc works it out)
};

// The table in use, defined by the generated table (or a test's own).
extern PayloadTable payload;

// Makes the table usable, before anything else reads it: a plain table
// gets every entry's address; a packed one has its start-up frame unpacked
// (and checked against that frame's own checksum) and takes the memory for
// unpacking the rest.
// @returns the entry count, or -1 if the program is damaged (reason in
// last_error: it must be downloaded again; nothing of it can be trusted)
// or memory is short (reason in last_error)
int payload_open(void);

// Checks an open packed table whole (names, sizes and both frames) against
// the checksum made at build time, once; a plain table passes. A run that
// writes calls it before its first write; the programs call it at start,
// to refuse a damaged copy before anything else.
// @returns 0, or -1 if the program is damaged (reason in last_error)
int payload_check(void);

// Starts payload_check on a thread of its own, where the program has one,
// so that start-up goes on meanwhile; payload_check then waits for it.
void payload_check_ahead(void);

// Makes payload.data[index] point at entry `index`'s bytes, unpacking the
// install frame up to it first if needed (on a thread of its own where the
// program has one, which then unpacks ahead, within a bounded amount of
// memory). The bytes stay at hand until payload_release passes them; an
// entry asked for again after that is unpacked again. Entries at start, and
// every entry of a plain table, are always at hand.
// @returns 0, or -1 if the content is damaged (reason in last_error)
int payload_wait(int index);

// Lets go of the unpacked bytes of the entries before `index`, except those
// kept for an alias at or after `index`; `index` at payload.count lets go
// of them all.
void payload_release(int index);

// @returns the CRC-32 of entry `index`'s bytes: from the table, or worked
// out here for a table without them (a test's)
uint32_t payload_crc(int index);

// @returns the index of the first entry named exactly `name`, or -1
int payload_find(const char *name);

#endif
