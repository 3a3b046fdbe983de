// jar_patch.cc -- replace or add jar members through libzip

#include "install/jar_patch.h"

#include <stdio.h>
#include <string.h>

#include <zip.h>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "payload/payload.h"

zip_t *open_jar(const char *root, const char *jar) {
  // A cut path would name some other file, so a path that does not fit is
  // refused outright.
  if (strlen(jar) >= JAR_NAME_SIZE) {
    set_error("Unable to open file \"%s\": its name is longer than %d characters.", jar,
              JAR_NAME_SIZE - 1);
    return NULL;
  }
  char path[PATH_BUFFER_SIZE];
  if (snprintf(path, sizeof path, "%s%s", root, jar) >= (int)sizeof path) {
    set_error("Unable to open file \"%s\": its full path is longer than %d characters.", jar,
              PATH_BUFFER_SIZE - 1);
    return NULL;
  }
  // The jar's folders are held open from here until the jar is written.
  const char *slash = strrchr(jar, '/');
  const char *name = slash ? slash + 1 : jar;
  char folder[JAR_NAME_SIZE];
  snprintf(folder, sizeof folder, "%.*s", (int)(name - jar), jar);
  int entered = enter_folder(SLOT_JAR, root, folder, 0);
  below_file found = entered == 0 ? check_jar_below(name, path) : BELOW_FILE_FAILED;
  zip_t *archive = NULL;
  if (found == BELOW_FILE_OK) {
    int open_error = 0;
    archive = zip_open(path, 0, &open_error);
  }
  if (archive)
    return archive;
  leave_folder(SLOT_JAR);
  if (found == BELOW_FILE_LINK)
    refuse_link(jar);
  else if (found == BELOW_FILE_SHARED)
    refuse_shared(jar);
  else if (entered >= 0)
    set_error("Unable to open file \"%s\".", jar);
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
  leave_folder(SLOT_JAR);
}

int write_jar(zip_t *archive, const char *jar, const char *member, int replaces) {
  if (zip_close(archive) == 0) {
    leave_folder(SLOT_JAR);
    return 0;
  }
  // Discarding releases the archive without another write attempt.
  discard_jar(archive);
  set_error("Unable to write changes to \"%s\", %s object \"%s\".", jar,
            replaces ? "replacing" : "adding", member);
  return -1;
}

int patch_jar(const char *root, const char *member, int index, const char *jar) {
  if (install_change_planned(INSTALL_PUT_MEMBER, root, jar, member, index))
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
  install_change_made(replaces ? INSTALL_MEMBER_REPLACED : INSTALL_MEMBER_ADDED, root, jar_name,
                      member, index);
  return 0;
}
