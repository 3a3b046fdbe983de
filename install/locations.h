// locations.h -- where each kind of file goes for the detected Arduino release

#ifndef PELLIXKIT_INSTALL_LOCATIONS_H
#define PELLIXKIT_INSTALL_LOCATIONS_H

// Looks `key` (such as "BOARDS_SUBDIR") up in the payload entry
// version_prefix + "/WINDOWS/locations.txt". The value is held in a static
// buffer (at most 255 characters) that the next lookup overwrites.
// @returns the key's value, or null if no release is detected, the release
// has no locations file, the key is absent, or no quote follows it
const char *location_lookup(const char *key);

// Joins `a` and `b` into a static buffer that the next call overwrites,
// cutting the result at 4095 characters.
// @returns the joined text
const char *concat2(const char *a, const char *b);

// @returns the payload directory of the detected Arduino release, "" if none
const char *get_version_prefix(void);

#endif
