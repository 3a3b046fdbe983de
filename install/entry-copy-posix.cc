// entry-copy-posix.cc -- copy payload entries into files from the program's own file
//
// The payload's bytes are part of the program's file. sendfile copies an
// entry from there inside the kernel, from page cache to page cache as cp
// does, which costs about half of writing it from the mapped program image,
// whose every page would first have to be faulted in. Bytes that are not
// in the program's file (a table built in memory), or that sendfile will
// not copy, are written from memory.

#include "install/entry_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include "core/system_error.h"
#include "install/file_closer.h"
#include "install/work_times.h"
#include "payload/payload.h"

enum { MAX_SEGMENTS = 16 };

// A part of the program's file that is loaded into memory.
struct loaded_segment {
  uintptr_t start; // its first address
  uintptr_t end;   // the address after its last byte that comes from the file
  off_t offset;    // where its first byte lies in the file
};

static loaded_segment segments[MAX_SEGMENTS]; // the program's loaded parts
static int segment_count;                     // how many of them there are
// The program's file open for reading: -1 if it cannot be, -2 before the
// first copy.
static int program_fd = -2;

// Notes the loaded parts of the first object, which is the program itself.
static int note_segments(struct dl_phdr_info *info, size_t, void *) {
  for (int i = 0; i < info->dlpi_phnum && segment_count < MAX_SEGMENTS; i++) {
    const ElfW(Phdr) *header = &info->dlpi_phdr[i];
    if (header->p_type != PT_LOAD || header->p_filesz == 0)
      continue;
    loaded_segment *segment = &segments[segment_count++];
    segment->start = info->dlpi_addr + header->p_vaddr;
    segment->end = segment->start + header->p_filesz;
    segment->offset = (off_t)header->p_offset;
  }
  return 1;
}

// Where `size` bytes at `bytes` lie in the program's file.
// @returns 1 with their offset in `offset`, or 0 if they are not all in it
static int program_file_offset(const unsigned char *bytes, size_t size, off_t *offset) {
  if (program_fd == -2) {
    dl_iterate_phdr(note_segments, NULL);
    program_fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  }
  if (program_fd < 0)
    return 0;
  uintptr_t start = (uintptr_t)bytes;
  for (int i = 0; i < segment_count; i++) {
    if (start >= segments[i].start && start < segments[i].end && size <= segments[i].end - start) {
      *offset = segments[i].offset + (off_t)(start - segments[i].start);
      return 1;
    }
  }
  return 0;
}

// Copies `size` bytes from `offset` in the program's file to `out`.
// @returns how many were copied before the first failure
static size_t send_from_program(int out, off_t offset, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    ssize_t n = sendfile(out, program_fd, &offset, size - sent);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    sent += (size_t)n;
  }
  return sent;
}

// Writes the `size` bytes at `bytes` into `out`.
// @returns how many were written before the first failure (its reason kept)
static size_t write_bytes(int out, const unsigned char *bytes, size_t size) {
  work_timer timer(WORK_WRITES);
  size_t done = 0;
  off_t offset;
  if (size > 0 && program_file_offset(bytes, size, &offset))
    done = send_from_program(out, offset, size);
  while (done < size) {
    ssize_t n = write(out, bytes + done,
                      size - done < (size_t)WRITE_CHUNK ? size - done : (size_t)WRITE_CHUNK);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      keep_system_error();
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  return done;
}

entry_copy_result copy_entry_to_file(int index, intptr_t file, const char *path) {
  size_t size = payload.sizes[index];
  if (write_bytes((int)file, payload.data[index], size) < size) {
    close((int)file);
    return ENTRY_NOT_WRITTEN;
  }
  return close_written_file(file, index, path) == 0 ? ENTRY_COPIED : ENTRY_NOT_CLOSED;
}
