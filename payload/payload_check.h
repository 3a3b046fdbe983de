// payload_check.h -- the payload's checksum and the message of a damaged program

#ifndef PELLIXKIT_PAYLOAD_PAYLOAD_CHECK_H
#define PELLIXKIT_PAYLOAD_PAYLOAD_CHECK_H

#include <stddef.h>
#include <stdint.h>

// The CRC-32 (zlib's) of a table: every name with its terminating zero,
// every size as 4 bytes, least significant first, then the compressed
// content. The generator computes the same over what it writes.
// @returns the checksum after adding one table's names and sizes to `crc`
uint32_t table_checksum(uint32_t crc, int count, const char *const *names, const uint32_t *sizes);

// Says in last_error that the program is damaged and must be downloaded again.
// @returns -1
int damaged_payload(void);

#endif
