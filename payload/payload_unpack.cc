// payload_unpack.cc -- the install frame unpacked in table order, ahead of the install
//
// Each unpacked entry gets a block of its own, freed when the install lets
// go of it, so memory holds the decoder's window, the entries the install
// still holds (a jar's batch of classes, the sources of aliases) and at most
// AHEAD_BYTES unpacked ahead of them. Where PELLIXKIT_UNPACK_THREAD is 1 a
// thread unpacks ahead while the install writes; with 0 the caller of
// payload_wait unpacks up to the entry it asks for.

#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <zstd.h>

#include "install/last_error.h"
#include "payload/payload.h"
#include "payload/payload_check.h"

enum {
  AHEAD_BYTES = 16 << 20, // unpacked beyond the entry asked for, at most (one entry more)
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
  int next;                        // the next entry to unpack
  int wanted;                      // the highest entry asked for since the start
  int released;                    // entries before it are let go, but for kept ones
  size_t ahead;                    // bytes unpacked and not let go, kept entries aside
  int running;                     // 1 from the start of a frame until it is let go
  int stopping;                    // 1 when the unpacking is to end
  int failed;          // UNPACK_DAMAGED or UNPACK_NO_MEMORY once unpacking failed, else 0
  std::thread *worker; // the thread that unpacks, or null
};

// Made on first use and never destroyed: a thread may still be unpacking
// when the program ends.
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

// Unpacks entry `index`, the next in the frame. Called without the lock.
// @returns its bytes (heap), or null with the unpack_failure in *failure
static unsigned char *unpack_entry(int index, int *failure) {
  size_t size = payload.sizes[index];
  unsigned char *bytes = (unsigned char *)malloc(size);
  *failure = bytes ? UNPACK_DAMAGED : UNPACK_NO_MEMORY;
  if (!bytes)
    return NULL;
  ZSTD_outBuffer out = {bytes, size, 0};
  size_t left = 1;
  while (out.pos < out.size) {
    size_t read_before = unpack->in.pos, written_before = out.pos;
    left = ZSTD_decompressStream(unpack->decoder, &out, &unpack->in);
    if (ZSTD_isError(left) || (left == 0 && out.pos < out.size) ||
        (unpack->in.pos == read_before && out.pos == written_before)) {
      free(bytes);
      return NULL;
    }
  }
  if (index == unpack->last && frame_ends(left) < 0) {
    free(bytes);
    return NULL;
  }
  return bytes;
}

// Unpacks the next entry of the frame, if any, and makes it at hand.
// @returns 1 if one was unpacked, 0 at the frame's end or after a failure
static int unpack_one(std::unique_lock<std::mutex> &held) {
  while (unpack->next < payload.count && !in_frame(unpack->next))
    unpack->next++;
  if (unpack->next >= payload.count || unpack->failed || unpack->stopping)
    return 0;
  int index = unpack->next;
  held.unlock();
  int failure;
  unsigned char *bytes = unpack_entry(index, &failure);
  held.lock();
  if (!bytes)
    unpack->failed = failure;
  payload.data[index] = bytes;
  if (bytes && !kept(index))
    unpack->ahead += payload.sizes[index];
  unpack->next = index + 1;
  unpack->changed.notify_all();
  return bytes != NULL;
}

#if PELLIXKIT_UNPACK_THREAD
// The thread's work: unpacks up to the entry asked for, and beyond it while
// less than AHEAD_BYTES wait.
static void unpack_ahead(void) {
  std::unique_lock<std::mutex> held(unpack->lock);
  do {
    unpack->changed.wait(held, [] {
      return unpack->stopping || unpack->next <= unpack->wanted || unpack->ahead < AHEAD_BYTES;
    });
  } while (unpack_one(held));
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
    if (in_frame(i)) {
      free((void *)payload.data[i]);
      payload.data[i] = NULL;
    }
  }
  unpack->running = 0;
}

// Starts unpacking the install frame from its first entry.
static void start_unpacking(void) {
  const PayloadPacking *packed = payload.packed;
  if (!unpack->decoder)
    unpack->decoder = ZSTD_createDCtx();
  ZSTD_DCtx_reset(unpack->decoder, ZSTD_reset_session_only);
  unpack->in = {packed->bytes + packed->start_size, (size_t)(packed->size - packed->start_size), 0};
  unpack->last = -1;
  for (int i = 0; i < payload.count; i++) {
    if (in_frame(i))
      unpack->last = i;
  }
  unpack->next = unpack->wanted = unpack->released = 0;
  unpack->ahead = 0;
  unpack->stopping = unpack->failed = 0;
  unpack->running = 1;
#if PELLIXKIT_UNPACK_THREAD
  unpack->worker = new std::thread(unpack_ahead);
#endif
}

int payload_wait(int index) {
  if (!payload.packed || index < 0 || index >= payload.count || !in_frame(index))
    return 0;
  if (!unpack)
    unpack = new unpacking();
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
  while (!payload.data[index] && unpack_one(held)) {
  }
#endif
  if (payload.data[index])
    return 0;
  if (unpack->failed == UNPACK_DAMAGED)
    return damaged_payload();
  set_error("Not enough memory to unpack \"%s\".", payload.names[index]);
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
    if (!in_frame(i) || kept(i) || !payload.data[i])
      continue;
    free((void *)payload.data[i]);
    payload.data[i] = NULL;
    unpack->ahead -= payload.sizes[i];
  }
  unpack->changed.notify_all();
}
