// content_packing.cc -- compress the entries' bytes into the start-up and install frames
//
// One frame for everything the install writes compresses best: measured on
// a tree of real tool-chain content, a frame per top-level folder gave a
// fifth more bytes, while unpacking the whole payload costs a fraction of a
// second. Long-distance matching finds the copies far apart (the same
// library in several releases); the window of 16 MiB is what the installer's
// decoder holds in memory, and a larger one gained little here.

#include "payload/generator/content_packing.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <zlib.h>
#include <zstd.h>

#include "install/last_error.h"
#include "payload/generator/generator_state.h"
#include "payload/payload.h"
#include "payload/payload_check.h"

const char packed_content_file[] = "payload_content.zst";

enum {
  WINDOW_LOG = 24,      // 16 MiB
  COMPRESS_THREADS = 2, // the output is the same for any number of threads from 1 up
  READ_SIZE = 1 << 20,  // bytes read from a file at a time
};

// One frame being written.
struct frame_writer {
  ZSTD_CCtx *cctx;      // the compressor, its parameters set
  FILE *out;            // the packed content file
  unsigned char *chunk; // compressed output, ZSTD_CStreamOutSize() bytes
  uint64_t written;     // bytes written to `out` so far
};

// Compresses `size` bytes at `bytes` into the frame, or ends the frame.
// @returns 0, or -1 (reason in last_error)
static int feed(frame_writer *writer, const void *bytes, size_t size, ZSTD_EndDirective mode) {
  ZSTD_inBuffer in = {bytes, size, 0};
  for (;;) {
    ZSTD_outBuffer out = {writer->chunk, ZSTD_CStreamOutSize(), 0};
    size_t left = ZSTD_compressStream2(writer->cctx, &out, &in, mode);
    if (ZSTD_isError(left)) {
      set_error("cannot compress the content: %s", ZSTD_getErrorName(left));
      return -1;
    }
    if (fwrite(writer->chunk, 1, out.pos, writer->out) != out.pos) {
      set_error("cannot write the packed content: %s", strerror(errno));
      return -1;
    }
    gen.checksum = (uint32_t)crc32_z(gen.checksum, writer->chunk, out.pos);
    writer->written += out.pos;
    int done = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
    if (done)
      return 0;
  }
}

// Feeds the bytes of `entry`'s file, exactly entry->size of them, and
// notes their CRC-32 in entry->crc.
// @returns 0, or -1 if the file cannot be read or is no longer that size
static int feed_file(frame_writer *writer, TableEntry *entry, unsigned char *buffer) {
  FILE *file = fopen(entry->source, "rb");
  if (!file) {
    set_error("cannot read \"%s\": %s", entry->source, strerror(errno));
    return -1;
  }
  uint64_t left = entry->size;
  int result = 0;
  while (result == 0 && left > 0) {
    size_t want = left < READ_SIZE ? (size_t)left : (size_t)READ_SIZE;
    size_t got = fread(buffer, 1, want, file);
    if (got == 0) {
      set_error("cannot read \"%s\" whole: it changed while the table was made", entry->source);
      result = -1;
    } else {
      result = feed(writer, buffer, got, ZSTD_e_continue);
      entry->crc = (uint32_t)crc32_z(entry->crc, buffer, got);
      left -= got;
    }
  }
  if (result == 0 && fgetc(file) != EOF) {
    set_error("\"%s\" grew while the table was made", entry->source);
    result = -1;
  }
  fclose(file);
  return result;
}

// Sets the compressor's parameters for the next frame.
// @returns 0, or -1 (reason in last_error)
static int set_parameters(ZSTD_CCtx *cctx) {
  ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
  const struct {
    ZSTD_cParameter parameter;
    int value;
  } parameters[] = {
      {ZSTD_c_compressionLevel, gen.level}, {ZSTD_c_enableLongDistanceMatching, 1},
      {ZSTD_c_windowLog, WINDOW_LOG},       {ZSTD_c_checksumFlag, 1},
      {ZSTD_c_nbWorkers, COMPRESS_THREADS},
  };
  for (const auto &set : parameters) {
    size_t result = ZSTD_CCtx_setParameter(cctx, set.parameter, set.value);
    if (ZSTD_isError(result)) {
      set_error("cannot set the compressor's parameter %d to %d: %s", (int)set.parameter, set.value,
                ZSTD_getErrorName(result));
      return -1;
    }
  }
  return 0;
}

// Writes one frame of the entries whose PAYLOAD_AT_START flag is `at_start`.
// @returns 0, or -1 (reason in last_error)
static int write_frame(frame_writer *writer, int at_start, unsigned char *buffer) {
  if (set_parameters(writer->cctx) != 0)
    return -1;
  for (int i = 0; i < gen.count; i++) {
    TableEntry *entry = &gen.entries[i];
    if (entry->size == 0 || !(entry->flags & PAYLOAD_AT_START) != !at_start)
      continue;
    if (feed_file(writer, entry, buffer) != 0)
      return -1;
  }
  return feed(writer, NULL, 0, ZSTD_e_end);
}

int emit_packed_content(FILE *out) {
  const char *names[1];
  uint32_t sizes[1];
  gen.checksum = (uint32_t)crc32_z(0, Z_NULL, 0);
  for (int i = 0; i < gen.count; i++) {
    names[0] = gen.entries[i].name;
    sizes[0] = gen.entries[i].size;
    gen.checksum = table_checksum(gen.checksum, 1, names, sizes);
  }
  frame_writer writer = {ZSTD_createCCtx(), out, (unsigned char *)malloc(ZSTD_CStreamOutSize()), 0};
  unsigned char *buffer = (unsigned char *)malloc(READ_SIZE);
  int result = -1;
  if (!writer.cctx || !writer.chunk || !buffer) {
    set_error("out of memory");
  } else if (write_frame(&writer, 1, buffer) == 0) {
    gen.start_size = writer.written;
    if (write_frame(&writer, 0, buffer) == 0)
      result = 0;
    gen.packed_size = writer.written;
  }
  free(buffer);
  free(writer.chunk);
  ZSTD_freeCCtx(writer.cctx);
  return result;
}
