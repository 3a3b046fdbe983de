// payload.cc -- data addresses and lookups by name in the payload table

#include "payload/payload.h"

#include <string.h>

#include <zlib.h>

int payload_fixup(void) {
  const unsigned char *at = payload.content;
  for (int i = 0; i < payload.count; i++) {
    payload.data[i] = at;
    at += payload.sizes[i];
  }
  return payload.count;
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
