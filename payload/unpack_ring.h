// unpack_ring.h -- blocks taken and given back in order from one buffer kept for the install
//
// The install lets go of unpacked entries in table order, so their blocks
// can come from one ring: memory that is reused instead of mapped afresh
// (and cleared by the system) for each entry.

#ifndef PELLIXKIT_PAYLOAD_UNPACK_RING_H
#define PELLIXKIT_PAYLOAD_UNPACK_RING_H

#include <stddef.h>

struct unpack_ring {
  unsigned char *bytes; // the buffer, its owner's
  size_t size;          // its size
  size_t head;          // where the next block goes, unless it must wrap
  size_t tail;          // where the oldest block taken begins (or a gap before it)
  int live;             // blocks taken and not given back
};

// @returns a block of `size` bytes from the ring, or null when it has no room for one now (or
// `size` exceeds it)
unsigned char *ring_take(unpack_ring *ring, size_t size);

// Gives back the oldest block taken, `block` of `size` bytes.
void ring_give(unpack_ring *ring, const unsigned char *block, size_t size);

// Gives back every block at once.
void ring_empty(unpack_ring *ring);

// @returns 1 if `block` came from the ring, else 0
int ring_holds(const unpack_ring *ring, const unsigned char *block);

#endif
