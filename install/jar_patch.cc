// jar_patch.cc -- replace or add a jar member through libzip

#include "install/jar_patch.h"

#include <stdio.h>
#include <string.h>

#include <zip.h>

#include "core/installer_state.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "payload/payload.h"

enum { JAR_NAME_SIZE = 256 }; // a jar path below the root: at most 255 characters

int patch_jar(const char *root, const char *member, int index, const char *jar) {
  if (install_change_planned(INSTALL_PUT_MEMBER, root, jar, member, index))
    return 0;
  // A cut path would name some other file, so a path that does not fit is
  // refused outright.
  if (strlen(jar) >= JAR_NAME_SIZE) {
    set_error("Unable to open file \"%s\": its name is longer than %d characters.", jar,
              JAR_NAME_SIZE - 1);
    return -1;
  }
  // The jar text may be a location value that the next lookup overwrites.
  char jar_name[JAR_NAME_SIZE];
  strcpy(jar_name, jar);
  char path[PATH_BUFFER_SIZE];
  if (snprintf(path, sizeof path, "%s%s", root, jar_name) >= (int)sizeof path) {
    set_error("Unable to open file \"%s\": its full path is longer than %d characters.", jar_name,
              PATH_BUFFER_SIZE - 1);
    return -1;
  }

  int open_error = 0;
  zip_t *archive = zip_open(path, 0, &open_error);
  if (!archive) {
    set_error("Unable to open file \"%s\".", jar_name);
    return -1;
  }
  // The bytes stay in the payload; the library must never free them.
  zip_source_t *source = zip_source_buffer(archive, payload.data[index], payload.sizes[index], 0);
  if (!source) {
    zip_discard(archive);
    set_error("Error decompression allocating buffer.");
    return -1;
  }
  zip_int64_t found = zip_name_locate(archive, member, 0);
  const char *verb = found >= 0 ? "replacing" : "adding";
  zip_int64_t changed = found >= 0 ? zip_file_replace(archive, (zip_uint64_t)found, source, 0)
                                   : zip_file_add(archive, member, source, 0);
  if (changed < 0) {
    // A refused source still belongs to us.
    zip_source_free(source);
    zip_discard(archive);
    set_error("Unable to write to \"%s\", %s object \"%s\".", jar_name, verb, member);
    return -1;
  }
  // libzip writes a temporary file beside the jar and renames it over the
  // jar only when complete, so a failed close leaves the jar as it was;
  // discarding then releases the archive without another write attempt.
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    set_error("Unable to write changes to \"%s\", %s object \"%s\".", jar_name, verb, member);
    return -1;
  }
  install_change_made(found >= 0 ? INSTALL_MEMBER_REPLACED : INSTALL_MEMBER_ADDED, root, jar_name,
                      member, index);
  return 0;
}
