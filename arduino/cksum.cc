// cksum.cc -- the POSIX cksum CRC (not zlib's reflected crc32)

#include "arduino/cksum.h"

enum { CKSUM_POLY = 0x04C11DB7u };

static uint32_t cksum_table[256];
static int cksum_table_ready;

// The table is built on first use; everything runs on the GUI thread.
static void build_cksum_table(void) {
  for (uint32_t byte = 0; byte < 256; byte++) {
    uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; bit++)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ CKSUM_POLY : crc << 1;
    cksum_table[byte] = crc;
  }
  cksum_table_ready = 1;
}

static uint32_t cksum_byte(uint32_t crc, unsigned char byte) {
  return (crc << 8) ^ cksum_table[(crc >> 24) ^ byte];
}

uint32_t cksum_update(uint32_t crc, const void *data, size_t count) {
  if (!cksum_table_ready)
    build_cksum_table();
  const unsigned char *at = (const unsigned char *)data;
  for (size_t i = 0; i < count; i++)
    crc = cksum_byte(crc, at[i]);
  return crc;
}

uint32_t cksum_finish(uint32_t crc, uint64_t length) {
  unsigned char bytes[sizeof length];
  size_t count = 0;
  for (; length != 0; length >>= 8)
    bytes[count++] = (unsigned char)(length & 0xFF);
  return ~cksum_update(crc, bytes, count);
}
