// payload_check.cc -- the payload's checksum, shared with the generator, and the damage message
//
// A CRC finds a damaged download (a flipped bit, a cut or patched file), not
// a deliberate change: that the program is ours is what its Authenticode
// signature says (docs/release.md).

#include "payload/payload_check.h"

#include <zlib.h>

#include "install/last_error.h"

// zlib takes lengths as uInt; crc32_z takes size_t, so a block over 4 GiB
// counts whole.
uint32_t table_checksum(uint32_t crc, int count, const char *const *names, const uint32_t *sizes) {
  for (int i = 0; i < count; i++) {
    const char *name = names[i];
    size_t len = 0;
    while (name[len])
      len++;
    crc = (uint32_t)crc32_z(crc, (const Bytef *)name, len + 1);
    const unsigned char size[4] = {(unsigned char)sizes[i], (unsigned char)(sizes[i] >> 8),
                                   (unsigned char)(sizes[i] >> 16),
                                   (unsigned char)(sizes[i] >> 24)};
    crc = (uint32_t)crc32_z(crc, size, sizeof size);
  }
  return crc;
}

int damaged_payload(void) {
  set_error("This installer is damaged: its contents do not match their checksum. "
            "Nothing was installed. Download the installer again.");
  return -1;
}
