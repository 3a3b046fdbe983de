// fuzz_support.cc -- a one-entry payload and a private folder for the fuzz targets

#include "tests/fuzz/fuzz_support.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "payload/payload.h"

// Backs the payload table with a single entry kept in file-level statics, so its pointers stay
// valid between calls, and keeps fuzz input files below one temporary folder that lasts for the
// whole run.
PayloadTable payload;

static const char *entry_name;
static uint32_t entry_size;
static const unsigned char *entry_data;

void fuzz_payload_set(const char *name, const uint8_t *data, size_t size) {
  entry_name = name;
  entry_size = (uint32_t)size;
  payload.count = 1;
  payload.names = &entry_name;
  payload.sizes = &entry_size;
  payload.data = &entry_data;
  // An empty input still needs a valid address for its zero bytes.
  payload.content = data ? data : (const unsigned char *)"";
  payload_open();
}

static std::string folder;

static int remove_item(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path);
}

// FTW_DEPTH visits a folder's contents before the folder, which remove() needs because it fails on
// a non-empty one; FTW_PHYS keeps the walk from following links out.
static void remove_folder(void) {
  nftw(folder.c_str(), remove_item, 16, FTW_DEPTH | FTW_PHYS);
}

const std::string &fuzz_dir(void) {
  if (!folder.empty())
    return folder;
  char made[] = "/tmp/pellixkit-fuzz-XXXXXX";
  if (!mkdtemp(made)) {
    perror("mkdtemp");
    abort();
  }
  folder = std::string(made) + "/";
  atexit(remove_folder);
  return folder;
}

void fuzz_write_file(const std::string &rel, const void *data, size_t size) {
  std::string path = fuzz_dir() + rel;
  // For "lib/pde.jar" this makes each parent down to "lib"; mkdir failures on existing folders are
  // ignored, and a missing folder shows up in fopen.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  FILE *file = fopen(path.c_str(), "wb");
  if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
    perror(path.c_str());
    abort();
  }
}
