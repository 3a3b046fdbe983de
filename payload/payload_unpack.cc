// payload_unpack.cc -- the install frame unpacked in table order, ahead of the install
//
// Each unpacked entry gets a block of a ring of RING_BYTES (unpack_ring.h),
// given back when the install lets go of it, so memory holds the decoder's
// window, the ring and the sources of aliases (blocks of their own, kept
// until the last alias). An entry the install asks for when the ring has no
// room for it, or one larger than the ring, gets a block of its own, so the
// install never waits for its own entries to be let go. Where
// PELLIXKIT_UNPACK_THREAD is 1 a thread unpacks ahead while the install
// writes, as far as the ring allows; with 0 the caller of payload_wait
// unpacks up to the entry it asks for.

#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <zstd.h>
#include <zstd_errors.h>

#include "install/last_error.h"
#include "payload/payload.h"
#include "payload/payload_check.h"
#include "payload/unpack_ring.h"
#include "payload/unpacking.h"

enum {
  RING_BYTES = 20 << 20, // holds the shipped payload's largest entry
};

// Why unpacking stopped short.
enum unpack_failure {
  UNPACK_DAMAGED = 1,   // the frame does not give the table's bytes
  UNPACK_NO_MEMORY = 2, // no block for an entry's bytes
};

// The unpacking of the install frame. The decoder and `in` belong to the
// side that unpacks; every other field is guarded by `lock`.
struct unpacking {
  std::mutex lock;                 // taken for every look at the fields below
  std::condition_variable changed; // an entry unpacked or let go, one asked for, a stop
  ZSTD_DCtx *decoder;              // decodes the install frame
  ZSTD_inBuffer in;                // the frame, and how far the decoder has read it
  int last;                        // the last entry whose bytes are in the frame, or -1
  int last_alias;                  // the last alias, or -1: kept entries stay until it is passed
  int next;                        // the next entry to unpack
  int wanted;                      // the highest entry asked for since the start
  int released;                    // entries before it are let go, but for kept ones
  unpack_ring ring;                // where the entries that are not kept are unpacked
  int running;                     // 1 from the start of a frame until it is let go
  int stopping;                    // 1 when the unpacking is to end
  int failed;          // UNPACK_DAMAGED or UNPACK_NO_MEMORY once unpacking failed, else 0
  std::thread *worker; // the thread that unpacks, or null
};

// Made by prepare_unpacking and never destroyed: a thread may still be
// unpacking when the program ends.
static unpacking *unpack;

// @returns 1 if entry `index` has bytes in the install frame, else 0
static int in_frame(int index) {
  return payload.sizes[index] > 0 && !(payload.packed->flags[index] & PAYLOAD_AT_START);
}

// @returns 1 if entry `index` stays unpacked until everything is let go
static int kept(int index) {
  return payload.packed->flags[index] & PAYLOAD_KEPT;
}

// After the last entry the frame must end there, its checksum matching.
// `left` is what the decoder's last call returned: 0 once the frame ended.
// @returns 0 if it does, -1 if not
static int frame_ends(size_t left) {
  unsigned char extra;
  while (left != 0) {
    ZSTD_outBuffer out = {&extra, 1, 0};
    size_t read_before = unpack->in.pos;
    left = ZSTD_decompressStream(unpack->decoder, &out, &unpack->in);
    if (ZSTD_isError(left) || out.pos > 0 || (left != 0 && unpack->in.pos == read_before))
      return -1;
  }
  return unpack->in.pos == unpack->in.size ? 0 : -1;
}

// @returns UNPACK_NO_MEMORY if the decoder's result `code` says memory
// ran short, else UNPACK_DAMAGED
static int failure_of(size_t code) {
  return ZSTD_getErrorCode(code) == ZSTD_error_memory_allocation ? UNPACK_NO_MEMORY
                                                                 : UNPACK_DAMAGED;
}

// Unpacks entry `index`, the next in the frame, into `bytes`. Called
// without the lock.
// @returns 0, or UNPACK_DAMAGED or UNPACK_NO_MEMORY
static int unpack_entry(int index, unsigned char *bytes) {
  size_t size = payload.sizes[index];
  ZSTD_outBuffer out = {bytes, size, 0};
  size_t left = 1;
  while (out.pos < out.size) {
    size_t read_before = unpack->in.pos, written_before = out.pos;
    left = ZSTD_decompressStream(unpack->decoder, &out, &unpack->in);
    if (ZSTD_isError(left))
      return failure_of(left);
    if ((left == 0 && out.pos < out.size) ||
        (unpack->in.pos == read_before && out.pos == written_before))
      return UNPACK_DAMAGED;
  }
  return index == unpack->last && frame_ends(left) != 0 ? UNPACK_DAMAGED : 0;
}

// The block for entry `index`, the next to unpack, or null when the ring
// must first get room (*wait set) or memory is short (*wait clear).
static unsigned char *block_for(int index, int *wait) {
  size_t size = payload.sizes[index];
  *wait = 0;
  if (!kept(index)) {
    unsigned char *block = ring_take(&unpack->ring, size);
    if (block)
      return block;
    // Room comes as the install lets go of the entries before it.
    *wait = size <= unpack->ring.size && index > unpack->wanted;
    if (*wait)
      return NULL;
  }
  return (unsigned char *)malloc(size);
}

// Gives back the block of entry `index`.
static void free_block(int index) {
  const unsigned char *block = payload.data[index];
  if (ring_holds(&unpack->ring, block))
    ring_give(&unpack->ring, block, payload.sizes[index]);
  else
    free((void *)block);
  payload.data[index] = NULL;
}

// Unpacks the next entry of the frame, if any, and makes it at hand.
// @returns 1 if one was unpacked, -1 if the ring has no room for it yet, 0
// at the frame's end or after a failure
static int unpack_one(std::unique_lock<std::mutex> &held) {
  while (unpack->next <= unpack->last && !in_frame(unpack->next))
    unpack->next++;
  if (unpack->next > unpack->last || unpack->failed || unpack->stopping)
    return 0;
  int index = unpack->next, wait;
  unsigned char *bytes = block_for(index, &wait);
  if (wait)
    return -1;
  int failure = UNPACK_NO_MEMORY;
  if (bytes) {
    held.unlock();
    failure = unpack_entry(index, bytes);
    held.lock();
  }
  // A failure ends the unpacking: the entries unpacked go with
  // stop_unpacking, and a block of its own that this one never filled, now.
  if (failure) {
    unpack->failed = failure;
    if (bytes && !ring_holds(&unpack->ring, bytes))
      free(bytes);
  } else {
    payload.data[index] = bytes;
  }
  unpack->next = index + 1;
  unpack->changed.notify_all();
  return !failure;
}

#if PELLIXKIT_UNPACK_THREAD
// The thread's work: unpacks the frame as far ahead as the ring allows,
// waiting for room as the install lets go of entries.
static void unpack_ahead(void) {
  std::unique_lock<std::mutex> held(unpack->lock);
  int result;
  while ((result = unpack_one(held)) != 0) {
    if (result < 0)
      unpack->changed.wait(held);
  }
}
#endif

// Ends the unpacking and frees every entry it unpacked.
static void stop_unpacking(std::unique_lock<std::mutex> &held) {
  unpack->stopping = 1;
  unpack->changed.notify_all();
  if (unpack->worker) {
    held.unlock();
    unpack->worker->join();
    held.lock();
    delete unpack->worker;
    unpack->worker = NULL;
  }
  for (int i = 0; i < unpack->next && i < payload.count; i++) {
    if (in_frame(i) && payload.data[i])
      free_block(i);
  }
  ring_empty(&unpack->ring);
  unpack->running = 0;
}

// Points the decoder at the start of the install frame.
static void rewind_frame(void) {
  const PayloadPacking *packed = payload.packed;
  ZSTD_DCtx_reset(unpack->decoder, ZSTD_reset_session_only);
  unpack->in = {packed->bytes + packed->start_size, (size_t)(packed->size - packed->start_size), 0};
}

int prepare_unpacking(void) {
  unpack = new unpacking();
  unpack->decoder = ZSTD_createDCtx();
  unpack->ring.size = RING_BYTES;
  unpack->ring.bytes = (unsigned char *)malloc(RING_BYTES);
  if (!unpack->decoder || !unpack->ring.bytes)
    return -1;
  // A first call with no room for output reads the frame's header and
  // makes the decoder take its window (ZSTD_reset_session_only keeps it).
  rewind_frame();
  ZSTD_outBuffer none = {NULL, 0, 0};
  size_t result = ZSTD_decompressStream(unpack->decoder, &none, &unpack->in);
  return ZSTD_isError(result) && failure_of(result) == UNPACK_NO_MEMORY ? -1 : 0;
}

// Starts unpacking the install frame from its first entry.
static void start_unpacking(void) {
  const PayloadPacking *packed = payload.packed;
  rewind_frame();
  unpack->last = unpack->last_alias = -1;
  for (int i = 0; i < payload.count; i++) {
    if (in_frame(i))
      unpack->last = i;
    if (packed->flags[i] & PAYLOAD_ALIAS)
      unpack->last_alias = i;
  }
  unpack->next = unpack->wanted = unpack->released = 0;
  unpack->stopping = unpack->failed = 0;
  unpack->running = 1;
#if PELLIXKIT_UNPACK_THREAD
  unpack->worker = new std::thread(unpack_ahead);
#endif
}

int payload_wait(int index) {
  if (!payload.packed || index < 0 || index >= payload.count || !in_frame(index))
    return 0;
  std::unique_lock<std::mutex> held(unpack->lock);
  if (payload.data[index])
    return 0;
  if (!unpack->running || index < unpack->next) {
    if (unpack->running)
      stop_unpacking(held);
    start_unpacking();
  }
  if (index > unpack->wanted)
    unpack->wanted = index;
  unpack->changed.notify_all();
#if PELLIXKIT_UNPACK_THREAD
  unpack->changed.wait(held, [index] { return payload.data[index] || unpack->failed; });
#else
  // Every entry up to the one asked for finds a block, so none waits.
  while (!payload.data[index] && unpack_one(held) > 0) {
  }
#endif
  if (payload.data[index])
    return 0;
  if (unpack->failed == UNPACK_DAMAGED)
    return damaged_payload();
  set_error("Not enough memory to unpack \"%s\": close other programs and try again.",
            payload.names[index]);
  return -1;
}

void payload_release(int index) {
  if (!payload.packed || !unpack)
    return;
  std::unique_lock<std::mutex> held(unpack->lock);
  if (!unpack->running)
    return;
  if (index >= payload.count) {
    stop_unpacking(held);
    return;
  }
  for (; unpack->released < index && unpack->released < unpack->next; unpack->released++) {
    int i = unpack->released;
    if (in_frame(i) && !kept(i) && payload.data[i])
      free_block(i);
  }
  // Once the last alias is passed, no entry needs to be kept any more.
  if (index > unpack->last_alias && unpack->last_alias >= 0) {
    for (int i = 0; i < unpack->last_alias; i++) {
      if (in_frame(i) && kept(i) && payload.data[i])
        free_block(i);
    }
    unpack->last_alias = -1;
  }
  unpack->changed.notify_all();
}
