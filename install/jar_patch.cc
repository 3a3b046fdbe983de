// jar_patch.cc -- replace or add jar members through libzip

#include "install/jar_patch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zip.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "payload/payload.h"

// The jar being changed: its bytes are read once from a descriptor of our
// own and the library works on them in memory, so it never opens a name.
struct open_jar_file {
  zip_source_t *source;     // the jar's bytes; after zip_close, the rewritten archive
  char name[JAR_NAME_SIZE]; // its name in the folder held in SLOT_JAR
  kept_rights rights;       // what its rewrite keeps of it
};

static open_jar_file jar_file;

// Lets the jar's bytes and its folder go.
static void close_jar_file(void) {
  if (jar_file.source)
    zip_source_free(jar_file.source);
  jar_file.source = NULL;
  leave_folder(SLOT_JAR);
}

zip_t *open_archive_in_memory(void *data, size_t size, int flags, zip_source_t **source) {
  zip_error_t error;
  zip_error_init(&error);
  *source = zip_source_buffer_create(data, size, 1, &error);
  zip_t *archive = NULL;
  if (*source) {
    zip_source_keep(*source);
    archive = zip_open_from_source(*source, flags, &error);
    // A source the library did not take is still ours: our own reference
    // stays for the caller.
    if (!archive)
      zip_source_free(*source);
  } else {
    free(data);
  }
  zip_error_fini(&error);
  return archive;
}

zip_t *open_jar(const held_folder *root, const char *jar) {
  // A cut path would name some other file, so a path that does not fit is
  // refused outright.
  if (strlen(jar) >= JAR_NAME_SIZE) {
    set_error("Unable to open file \"%s\": its name is longer than %d characters.", jar,
              JAR_NAME_SIZE - 1);
    return NULL;
  }
  if (strlen(root->name) + strlen(jar) >= PATH_BUFFER_SIZE) {
    set_error("Unable to open file \"%s\": its full path is longer than %d characters.", jar,
              PATH_BUFFER_SIZE - 1);
    return NULL;
  }
  close_jar_file();
  // The jar's folders are held open from here until the jar is written.
  const char *slash = strrchr(jar, '/');
  const char *name = slash ? slash + 1 : jar;
  char folder[JAR_NAME_SIZE];
  snprintf(folder, sizeof folder, "%.*s", (int)(name - jar), jar);
  snprintf(jar_file.name, sizeof jar_file.name, "%s", name);
  int entered = enter_folder(SLOT_JAR, root, folder, 0);
  void *data = NULL;
  size_t size = 0;
  below_file found =
      entered == 0 ? read_jar_below(name, &data, &size, &jar_file.rights) : BELOW_FILE_FAILED;
  zip_t *archive =
      found == BELOW_FILE_OK ? open_archive_in_memory(data, size, 0, &jar_file.source) : NULL;
  if (archive)
    return archive;
  close_jar_file();
  if (found != BELOW_FILE_FAILED || entered == 0)
    refuse_found(found, jar, "Unable to open file");
  return NULL;
}

int put_member(zip_t *archive, const char *jar, const char *member, int index) {
  // The bytes stay in the payload; the library must never free them.
  zip_source_t *source = zip_source_buffer(archive, payload.data[index], payload.sizes[index], 0);
  if (!source) {
    set_error("Error decompression allocating buffer.");
    return -1;
  }
  zip_int64_t found = zip_name_locate(archive, member, 0);
  zip_int64_t changed = found >= 0 ? zip_file_replace(archive, (zip_uint64_t)found, source, 0)
                                   : zip_file_add(archive, member, source, 0);
  if (changed < 0) {
    // A refused source still belongs to us.
    zip_source_free(source);
    set_error("Unable to write to \"%s\", %s object \"%s\".", jar,
              found >= 0 ? "replacing" : "adding", member);
    return -1;
  }
  // Stored, the member costs no compressing when the jar is written, which
  // would take most of the rewrite and hold up the window: class files are
  // small beside the jar, and Java reads stored members as any other.
  // Should the library refuse, the member is compressed as usual.
  zip_set_file_compression(archive, (zip_uint64_t)(found >= 0 ? found : changed), ZIP_CM_STORE, 0);
  return found >= 0 ? 1 : 0;
}

void discard_jar(zip_t *archive) {
  zip_discard(archive);
  close_jar_file();
}

void *source_bytes(zip_source_t *source, size_t *size) {
  zip_stat_t info;
  if (zip_source_stat(source, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
      zip_source_open(source) != 0)
    return NULL;
  void *bytes = malloc(info.size > 0 ? (size_t)info.size : 1);
  int read_whole = bytes && zip_source_read(source, bytes, info.size) == (zip_int64_t)info.size;
  zip_source_close(source);
  if (!read_whole) {
    free(bytes);
    return NULL;
  }
  *size = (size_t)info.size;
  return bytes;
}

// Writes the rewritten archive, now the content of the kept source, over
// the jar in its held folder.
// @returns 0 if the jar holds it, -1 if the jar is as before
static int replace_jar_file(void) {
  size_t size;
  void *bytes = source_bytes(jar_file.source, &size);
  int replaced = bytes ? replace_jar_below(jar_file.name, bytes, size, &jar_file.rights) : -1;
  free(bytes);
  return replaced;
}

int write_jar(zip_t *archive, const char *jar, const char *member, int replaces) {
  int closed = zip_close(archive) == 0;
  // An archive that did not close is still ours to release, with no other
  // write attempt.
  if (!closed)
    zip_discard(archive);
  int written = closed && replace_jar_file() == 0;
  close_jar_file();
  if (written)
    return 0;
  set_error("Unable to write changes to \"%s\", %s object \"%s\".%s", jar,
            replaces ? "replacing" : "adding", member, take_system_error());
  return -1;
}

int patch_jar(const held_folder *root, const char *member, int index, const char *jar) {
  if (install_change_planned(INSTALL_PUT_MEMBER, root->name, jar, member, index))
    return 0;
  // The jar text may be a location value that the next lookup overwrites.
  char jar_name[JAR_NAME_SIZE];
  snprintf(jar_name, sizeof jar_name, "%s", jar);
  zip_t *archive = open_jar(root, jar);
  if (!archive)
    return -1;
  int replaces = put_member(archive, jar_name, member, index);
  if (replaces < 0) {
    discard_jar(archive);
    return -1;
  }
  if (write_jar(archive, jar_name, member, replaces) < 0)
    return -1;
  install_change_made(replaces ? INSTALL_MEMBER_REPLACED : INSTALL_MEMBER_ADDED, root->name,
                      jar_name, member, index);
  return 0;
}
