// criteria.h -- test an Arduino folder against one release's criteria file

#ifndef PELLIXKIT_ARDUINO_CRITERIA_H
#define PELLIXKIT_ARDUINO_CRITERIA_H

#include <stddef.h>

struct held_folder;

// Tests the held folder `folder` against the criteria file at payload
// index `index`, line by line, logging every test to the detection log.
// Each path is reached from the folder's handle one name at a time: a
// link, FIFO, device or socket at a name it reads is never opened but
// logged as a refusal, and the line fails. Changes nothing on disk.
// @returns 1 if every line passed, 0 on the first failing line or when the
// entry's name holds no release number
int check_criteria(const held_folder *folder, int index);

// Copies `src` into `dst` while fewer than size - 1 characters have been
// copied; terminates when size > 0.
// @returns the position just after the last copied character
char *bounded_copy(char *dst, size_t size, const char *src);

#endif
