// fuzz_support.h -- what the fuzz targets share: a one-entry payload and a private folder

#ifndef PELLIXKIT_TESTS_FUZZ_FUZZ_SUPPORT_H
#define PELLIXKIT_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// Makes `payload` a table of the one entry `name` holding `size` bytes at
// `data`. The bytes are used in place: they must outlive the table's use.
void fuzz_payload_set(const char *name, const uint8_t *data, size_t size);

// @returns a folder private to this process, ending with "/"; made on the
// first call and removed with everything in it when the process exits
const std::string &fuzz_dir(void);

// Writes `size` bytes at `data` to fuzz_dir() + rel, creating its folders;
// aborts when that fails, since the target would then test nothing.
void fuzz_write_file(const std::string &rel, const void *data, size_t size);

#endif
