// payload.cc -- opening the payload table: its checksum, the start-up frame, lookups by name

#include "payload/payload.h"

#include <stdlib.h>
#include <string.h>

#include <thread>

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "install/last_error.h"
#include "payload/payload_check.h"
#include "payload/unpacking.h"

// How opening a packed table ended.
enum open_result {
  OPEN_DONE = 0,      // checked, the start-up frame unpacked, the unpacking ready
  OPEN_DAMAGED = 1,   // the checksum or the start-up frame does not match
  OPEN_NO_MEMORY = 2, // memory ran short
  OPEN_NOT_YET = 3,   // not tried yet
};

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

// Says in last_error that the program could not start for lack of memory.
// @returns -1
static int no_memory(void) {
  set_error("There is not enough memory to start the installer. Close other programs and try "
            "again.");
  return -1;
}

// Unpacks the start-up frame into a block of its own, kept for the life of
// the program, and gives its entries their addresses; empty entries get one too.
// @returns 0, OPEN_DAMAGED if the frame does not give those entries' bytes,
// or OPEN_NO_MEMORY
static int unpack_start_frame(void) {
  const PayloadPacking *packed = payload.packed;
  size_t total = 0;
  for (int i = 0; i < payload.count; i++) {
    if (packed->flags[i] & PAYLOAD_AT_START)
      total += payload.sizes[i];
  }
  unsigned char *block = (unsigned char *)malloc(total ? total : 1);
  if (!block)
    return OPEN_NO_MEMORY;
  size_t got = ZSTD_decompress(block, total, packed->bytes, (size_t)packed->start_size);
  if (ZSTD_isError(got) || got != total) {
    free(block);
    return ZSTD_getErrorCode(got) == ZSTD_error_memory_allocation ? OPEN_NO_MEMORY : OPEN_DAMAGED;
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
  // A packed table is opened once; later calls say the same.
  static int opened = OPEN_NOT_YET;
  if (opened == OPEN_NOT_YET) {
    opened = unpack_start_frame();
    if (opened == OPEN_DONE)
      opened = prepare_unpacking() == 0 ? OPEN_DONE : OPEN_NO_MEMORY;
  }
  if (opened == OPEN_DONE)
    return payload.count;
  return opened == OPEN_NO_MEMORY ? no_memory() : damaged_payload();
}

// The whole check: -1 before it is made, then 1 if the table matches its
// checksum, else 0. Written once, by the thread that makes it.
static int checked = -1;
#if PELLIXKIT_UNPACK_THREAD
static std::thread *checker; // the thread making the check, until it is joined
#endif

// Makes the whole check, unless it is made.
static void check_whole(void) {
  if (checked < 0)
    checked = !payload.packed || payload_checksum() == payload.packed->checksum;
}

void payload_check_ahead(void) {
#if PELLIXKIT_UNPACK_THREAD
  if (checked < 0 && !checker)
    checker = new std::thread(check_whole);
#endif
}

int payload_check(void) {
#if PELLIXKIT_UNPACK_THREAD
  if (checker) {
    checker->join();
    delete checker;
    checker = NULL;
  }
#endif
  check_whole();
  return checked ? 0 : damaged_payload();
}

uint32_t payload_crc(int index) {
  if (payload.crcs)
    return payload.crcs[index];
  return (uint32_t)crc32_z(0, payload.data[index], payload.sizes[index]);
}

int payload_find(const char *name) {
  for (int i = 0; i < payload.count; i++) {
    if (strcmp(payload.names[i], name) == 0)
      return i;
  }
  return -1;
}
