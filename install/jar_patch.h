// jar_patch.h -- put payload entries into Arduino's jar files

#ifndef PELLIXKIT_INSTALL_JAR_PATCH_H
#define PELLIXKIT_INSTALL_JAR_PATCH_H

#include <stddef.h>

struct zip;
struct zip_source;
struct held_folder;

// Replaces the member named exactly `member` of the jar `jar` below the
// held folder `root` ("lib/pde.jar") with the bytes of payload entry
// `index`, or adds it when the jar has no member of that name.
// The jar is opened, changed and closed within this call; on failure it
// keeps its earlier content, and a missing jar is not created.
// @returns 0 if the jar now holds the member with the entry's bytes, -1 if
// not (reason in last_error)
int patch_jar(const held_folder *root, const char *member, int index, const char *jar);

// The three steps of patch_jar, for callers that put several members into
// one jar with a single rewrite. Messages name `jar` as given.

// Opens the existing jar `jar` below the held folder `root` (jar at most
// 255 characters) for changes,
// holding its folder open (SLOT_JAR of folder_below.h) until it is written
// or discarded. The jar is read whole from a descriptor opened without
// following a link, and the archive works on those bytes: the library is
// never handed a name. A jar that is a link, has other hard links or is no
// plain file, or whose folders below root include a link, is refused and
// named. One jar is open at a time.
// @returns the archive, or null if it cannot be opened (reason in last_error)
struct zip *open_jar(const held_folder *root, const char *jar);

// Puts the bytes of payload entry `index` into the open `archive` as
// `member`, replacing a member of that name or adding one, stored without
// compression; nothing is written yet. The bytes stay in the payload until
// the jar is written.
// @returns 1 if it replaces a member, 0 if it adds one, -1 if the archive
// refused it (reason in last_error; the archive's other changes stay)
int put_member(struct zip *archive, const char *jar, const char *member, int index);

// Frees `archive` without writing it: the jar stays as it was.
void discard_jar(struct zip *archive);

// Writes every change of `archive` into its jar with one rewrite and frees
// the archive. The new archive is written into a file created exclusively
// beside the jar, with the jar's permission bits, and renamed over the jar
// only when complete, so the jar is either as before or holds every
// change; the rename replaces the jar's own name in its held folder, so a
// file of another name is never written. On failure the message names `member` and whether it
// `replaces` (1) or adds (0) a member.
// @returns 0 if written, -1 if the jar is as before (reason in last_error)
int write_jar(struct zip *archive, const char *jar, const char *member, int replaces);

// Opens the archive held in the `size` bytes at `data` (from malloc; the
// source frees them, also when the archive does not open), with
// zip_open_from_source's `flags` (ZIP_TRUNCATE for a new one over no
// bytes), keeping a reference to its source in *source: once the archive
// is closed, the source holds the rewritten archive (source_bytes); the
// caller frees it with zip_source_free.
// @returns the archive, or null (*source, if not null, is still the caller's to free)
struct zip *open_archive_in_memory(void *data, size_t size, int flags, struct zip_source **source);

// @returns a copy (free with free()) of the bytes of `source`, a source
// kept by open_archive_in_memory, after its archive was closed, with
// their number in *size; or null if they cannot be read
void *source_bytes(struct zip_source *source, size_t *size);

#endif
