// payload.cc -- opening the payload table: its checksum, the start-up frame, lookups by name

#include "payload/payload.h"

#include <stdlib.h>
#include <string.h>

#include <zlib.h>
#include <zstd.h>

#include "payload/payload_check.h"

// An entry without bytes still has an address, for callers that pass it on.
static const unsigned char no_bytes[1] = {0};

// Gives each plain entry its address in the content block.
static void address_plain_entries(void) {
  const unsigned char *at = payload.content;
  for (int i = 0; i < payload.count; i++) {
    payload.data[i] = at;
    at += payload.sizes[i];
  }
}

// Unpacks the start-up frame into a block of its own, kept for the life of
// the program, and gives its entries their addresses; empty entries get one too.
// @returns 0, or -1 if the frame does not give those entries' bytes (or,
// rarer than a damaged download, no memory is left for them)
static int unpack_start_frame(void) {
  const PayloadPacking *packed = payload.packed;
  size_t total = 0;
  for (int i = 0; i < payload.count; i++) {
    if (packed->flags[i] & PAYLOAD_AT_START)
      total += payload.sizes[i];
  }
  unsigned char *block = (unsigned char *)malloc(total ? total : 1);
  if (!block)
    return -1;
  size_t got = ZSTD_decompress(block, total, packed->bytes, (size_t)packed->start_size);
  if (ZSTD_isError(got) || got != total) {
    free(block);
    return -1;
  }
  const unsigned char *at = block;
  for (int i = 0; i < payload.count; i++) {
    if (payload.sizes[i] == 0) {
      payload.data[i] = no_bytes;
    } else if (packed->flags[i] & PAYLOAD_AT_START) {
      payload.data[i] = at;
      at += payload.sizes[i];
    }
  }
  return 0;
}

// @returns the checksum of the packed table in use
static uint32_t payload_checksum(void) {
  uint32_t crc =
      table_checksum((uint32_t)crc32_z(0, Z_NULL, 0), payload.count, payload.names, payload.sizes);
  return (uint32_t)crc32_z(crc, payload.packed->bytes, (size_t)payload.packed->size);
}

int payload_open(void) {
  if (!payload.packed) {
    address_plain_entries();
    return payload.count;
  }
  // A packed table is checked and unpacked once; later calls say the same.
  static int opened;
  if (opened == 0)
    opened = payload_checksum() == payload.packed->checksum && unpack_start_frame() == 0 ? 1 : -1;
  return opened > 0 ? payload.count : damaged_payload();
}

int payload_find(const char *name) {
  for (int i = 0; i < payload.count; i++) {
    if (strcmp(payload.names[i], name) == 0)
      return i;
  }
  return -1;
}
