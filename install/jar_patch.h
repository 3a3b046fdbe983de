// jar_patch.h -- put one payload entry into one of Arduino's jar files

#ifndef PELLIXKIT_INSTALL_JAR_PATCH_H
#define PELLIXKIT_INSTALL_JAR_PATCH_H

// Replaces the member named exactly `member` of the jar root + `jar` with
// the bytes of payload entry `index`, or adds it when the jar has no member
// of that name. root ends with "/"; jar is relative to it ("lib/pde.jar").
// The jar is opened, changed and closed within this call; on failure it
// keeps its earlier content, and a missing jar is not created.
// @returns 0 if the jar now holds the member with the entry's bytes, -1 if
// not (reason in last_error)
int patch_jar(const char *root, const char *member, int index, const char *jar);

#endif
