// cksum.h -- the POSIX cksum checksum, computed chunk by chunk

#ifndef PELLIXKIT_ARDUINO_CKSUM_H
#define PELLIXKIT_ARDUINO_CKSUM_H

#include <stddef.h>
#include <stdint.h>

// Feeds `count` bytes at `data` into the running checksum `crc` (start
// with 0): CRC-32, polynomial 04C11DB7, most significant bit first.
// @returns the new running checksum
uint32_t cksum_update(uint32_t crc, const void *data, size_t count);

// Feeds the total `length` in bytes (least significant byte first, only as
// many bytes as it needs) and complements.
// @returns the checksum that the cksum utility prints for the same bytes
uint32_t cksum_finish(uint32_t crc, uint64_t length);

#endif
