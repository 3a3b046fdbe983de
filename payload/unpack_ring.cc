// unpack_ring.cc -- a first-in, first-out block allocator over one buffer

#include "payload/unpack_ring.h"

unsigned char *ring_take(unpack_ring *ring, size_t size) {
  if (ring->live == 0)
    ring->head = ring->tail = 0;
  size_t at;
  if (ring->live == 0 || ring->head > ring->tail) {
    // Free: from head to the end, and before tail.
    if (size <= ring->size - ring->head)
      at = ring->head;
    else if (size <= ring->tail)
      at = 0;
    else
      return NULL;
  } else {
    // Free: from head to tail only.
    if (size > ring->tail - ring->head)
      return NULL;
    at = ring->head;
  }
  ring->head = at + size;
  ring->live++;
  return ring->bytes + at;
}

void ring_give(unpack_ring *ring, const unsigned char *block, size_t size) {
  ring->live--;
  ring->tail = (size_t)(block - ring->bytes) + size;
  if (ring->live == 0)
    ring->head = ring->tail = 0;
}

void ring_empty(unpack_ring *ring) {
  ring->live = 0;
  ring->head = ring->tail = 0;
}

int ring_holds(const unpack_ring *ring, const unsigned char *block) {
  return ring->bytes && block >= ring->bytes && block < ring->bytes + ring->size;
}
