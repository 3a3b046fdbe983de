// inf_text.h -- reading an INF's version text, and the string tests of the driver code

#ifndef PELLIXKIT_DRIVER_INF_TEXT_H
#define PELLIXKIT_DRIVER_INF_TEXT_H

// Size of the buffers that hold an INF's version text.
#define INF_VERSION_SIZE 8192

// Reads the version text of an INF: the value texts of its [Version] lines
// in file order, joined with no separator. Two INFs with the same version
// text are the same driver. `inf` is a path, or a bare file name looked up
// in the system INF folder. A line whose text does not fit what is left of
// the buffer is skipped. `text` (INF_VERSION_SIZE bytes) is always NUL-ended.
// @returns the length of the text, 0 if the INF cannot be opened or has no
// readable [Version] line
int read_inf_version(const char *inf, char *text);

// @returns 1 if an entry of `list` (NUL-ended strings one after another,
// ended by an empty one) equals `text` with ASCII case ignored, else 0
int multi_sz_contains(const char *list, const char *text);

// Compares upper-cased characters. A search starts only where `text` holds
// a character, so an empty text never matches, not even an empty pattern.
// @returns the first position of `pattern` in `text`, or null
const char *find_nocase(const char *text, const char *pattern);

#endif
