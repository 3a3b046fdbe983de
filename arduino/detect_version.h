// detect_version.h -- which supported Arduino release a folder holds

#ifndef PELLIXKIT_ARDUINO_DETECT_VERSION_H
#define PELLIXKIT_ARDUINO_DETECT_VERSION_H

// Tests `folder` against every criteria file in payload order and the
// version marker; rewrites the detection log and sets version_prefix.
// @returns 1 if a release was found and accepted, else 0
int detect_arduino_version(const char *folder);

// @returns the supported releases joined by ", " (built once, kept)
const char *supported_versions_text(void);

// @returns supported release `index` (sorted), or "" past the end
const char *supported_version_name(int index);

// @returns the number of supported releases
int supported_version_count(void);

#endif
