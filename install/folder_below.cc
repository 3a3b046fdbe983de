// folder_below.cc -- what both platform halves of folder_below share: the held folders, paths,
// refusals

#include "install/folder_below.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/system_error.h"
#include "install/last_error.h"

// Each folder below the root down to the one entered, held open.
struct open_folder {
  char path[PATH_BUFFER_SIZE];        // the deepest folder's full path, ending with "/"
  intptr_t root;                      // the held root they were reached from; -1 when none
  size_t root_len;                    // the length of the root's name at the start of path
  intptr_t handles[MAX_HELD_FOLDERS]; // each folder below the root
  size_t ends[MAX_HELD_FOLDERS];      // the length of path up to each one, its "/" included
  int count;                          // handles held
};

// Whether the last walk of enter_folder stopped at a link.
static int walk_met_link;

static open_folder slots[SLOT_COUNT] = {
    {"", -1, 0, {}, {}, 0}, {"", -1, 0, {}, {}, 0}, {"", -1, 0, {}, {}, 0}};

// Closes the folders of `held` after its first `keep`.
static void close_below(open_folder *held, int keep) {
  while (held->count > keep)
    close_folder(held->handles[--held->count]);
  held->path[keep > 0 ? held->ends[keep - 1] : held->root_len] = '\0';
}

void leave_folder(below_slot slot) {
  close_below(&slots[slot], 0);
  slots[slot].path[0] = '\0';
  slots[slot].root = -1;
}

void release_arduino_folder(held_folder *folder) {
  for (int slot = 0; slot < SLOT_COUNT; slot++)
    leave_folder((below_slot)slot);
  if (folder->handle != -1)
    close_folder(folder->handle);
  folder->handle = -1;
}

int enter_folder(below_slot slot, const held_folder *root, const char *folder, int create) {
  open_folder *held = &slots[slot];
  char path[PATH_BUFFER_SIZE];
  walk_met_link = 0;
  if (folder_path(path, root->name, folder) != 0)
    return -1;
  // Folders reached from another held folder are of no use here.
  if (held->root != root->handle)
    leave_folder(slot);
  if (root->handle == -1) {
    set_error("Unable to open directory \"%s\": the Arduino folder is not held.", path);
    return -1;
  }
  held->root = root->handle;
  held->root_len = strlen(root->name);
  // The folders held that the new one is in or below are kept: entries
  // come sorted by name, so each folder is opened once while the run
  // writes into it and below it.
  int keep = held->count;
  while (keep > 0 && strncmp(path, held->path, held->ends[keep - 1]) != 0)
    keep--;
  close_below(held, keep);
  if (keep == 0)
    snprintf(held->path, sizeof held->path, "%s", root->name);
  size_t done = keep > 0 ? held->ends[keep - 1] : held->root_len;
  folder_step step;
  int found;
  while ((found = next_folder_step(path, &done, held->root_len, &step)) > 0) {
    if (held->count == MAX_HELD_FOLDERS) {
      set_error("Unable to open directory \"%s\": it is too deep.", step.path);
      break;
    }
    intptr_t next;
    int opened = open_folder_step(slot_folder(slot), &step, create, &next);
    // A missing folder's parents stay held: the check looks for many
    // folders below the same ones.
    if (opened == 1)
      return 1;
    if (opened != 0) {
      close_below(held, 0);
      return -1;
    }
    held->handles[held->count] = next;
    held->ends[held->count++] = done;
    snprintf(held->path, sizeof held->path, "%s", step.path);
  }
  if (found == 0)
    return 0;
  close_below(held, 0);
  return -1;
}

intptr_t slot_folder(below_slot slot) {
  const open_folder *held = &slots[slot];
  return held->count > 0 ? held->handles[held->count - 1] : held->root;
}

int next_folder_step(const char *path, size_t *done, size_t root_len, folder_step *step) {
  for (const char *slash = strchr(path + *done, '/'); slash; slash = strchr(path + *done, '/')) {
    int len = (int)(slash - (path + *done));
    snprintf(step->name, sizeof step->name, "%.*s", len, path + *done);
    *done += (size_t)len + 1;
    if (len == 0 || strcmp(step->name, ".") == 0)
      continue;
    if (strcmp(step->name, "..") == 0) {
      set_error("Trying to create directory \"%s\", but not within \"%.*s\"", path, (int)root_len,
                path);
      return -1;
    }
    snprintf(step->path, sizeof step->path, "%.*s", (int)*done, path);
    snprintf(step->rel, sizeof step->rel, "%.*s", (int)(*done - 1 - root_len), path + root_len);
    return 1;
  }
  return 0;
}

int folder_path(char *path, const char *root, const char *folder) {
  if (snprintf(path, PATH_BUFFER_SIZE, "%s%s", root, folder) < PATH_BUFFER_SIZE)
    return 0;
  set_error("Unable to open directory \"%s%s\": the path is longer than %d characters.", root,
            folder, PATH_BUFFER_SIZE - 1);
  return -1;
}

int refuse_link(const char *rel) {
  walk_met_link = 1;
  set_error("\"%s\" is a link.  The installer does not follow links inside the Arduino folder.",
            rel);
  return -1;
}

int refuse_shared(const char *rel) {
  set_error("\"%s\" has more than one hard link.  The installer does not change a file inside the "
            "Arduino folder that also has other names.",
            rel);
  return -1;
}

int refuse_special(const char *rel) {
  set_error("\"%s\" is a FIFO, device or socket.  The installer writes only into plain files.",
            rel);
  return -1;
}

int refuse_too_big(const char *rel) {
  set_error("\"%s\" is larger than %d MiB, far larger than any Arduino jar.  The installer does "
            "not read it.",
            rel, MAX_JAR_BYTES >> 20);
  return -1;
}

int refuse_found(below_file kind, const char *rel, const char *otherwise) {
  switch (kind) {
  case BELOW_FILE_TOO_BIG:
    return refuse_too_big(rel);
  case BELOW_FILE_IN_USE:
    set_error("\"%s\" is in use: another program holds it open and lets nobody else read it.", rel);
    return -1;
  case BELOW_FILE_LINK:
    return refuse_link(rel);
  case BELOW_FILE_SHARED:
    return refuse_shared(rel);
  case BELOW_FILE_SPECIAL:
    return refuse_special(rel);
  default:
    set_error("%s \"%s\".%s", otherwise, rel, take_system_error());
    return -1;
  }
}

int folder_replaced(const char *root) {
  set_error("\"%s\" is no longer the folder that was checked: it was moved or replaced since.  "
            "Nothing was installed; choose the folder again.",
            root);
  return -1;
}

below_file enter_folder_for_reading(const held_folder *root, const char *folder) {
  int entered = enter_folder(SLOT_READS, root, folder, 0);
  if (entered == 0)
    return BELOW_FILE_OK;
  return entered == 1 ? BELOW_FILE_ABSENT : walk_met_link ? BELOW_FILE_LINK : BELOW_FILE_FAILED;
}

below_file open_below_for_reading(const held_folder *root, const char *rel, int *fd,
                                  uint64_t *size) {
  const char *slash = strrchr(rel, '/');
  const char *name = slash ? slash + 1 : rel;
  char folder[PATH_BUFFER_SIZE];
  if (snprintf(folder, sizeof folder, "%.*s", (int)(name - rel), rel) >= (int)sizeof folder) {
    set_error("Unable to read \"%s\": the path is longer than %d characters.", rel,
              PATH_BUFFER_SIZE - 1);
    return BELOW_FILE_FAILED;
  }
  below_file entered = enter_folder_for_reading(root, folder);
  if (entered != BELOW_FILE_OK)
    return entered;
  below_file kind = open_file_for_reading(SLOT_READS, name, fd, size);
  if (kind != BELOW_FILE_OK && kind != BELOW_FILE_ABSENT)
    refuse_found(kind, rel, "Unable to read");
  return kind;
}

const folder_identity *checked_identity_for(const char *root) {
  return strcmp(root, state.checked_dir) == 0 ? &state.checked_identity : NULL;
}

below_file delete_file_below(const char *name) {
  // Unlinking one name leaves the file's content at its other names.
  return delete_plain_file(SLOT_WRITES, name, 1);
}

// What temporary_name puts between a name and its random digits.
static const char TEMPORARY_MARK[] = ".pellixkit-new-";
enum { RANDOM_DIGITS = 16 };
static_assert(sizeof TEMPORARY_MARK - 1 + RANDOM_DIGITS == TEMPORARY_SUFFIX_LENGTH,
              "the suffix is the mark and the digits");

int temporary_name(const char *name, char *temp, size_t size) {
  unsigned long long bits;
  if (random_bytes(&bits, sizeof bits) != 0)
    return -1;
  int length = snprintf(temp, size, "%s%s%016llx", name, TEMPORARY_MARK, bits);
  return length > 0 && (size_t)length < size ? 0 : -1;
}

int is_temporary_name(const char *candidate, const char *name) {
  // The mark as listings give it, folded once: most names are passed over
  // on their length and mark alone.
  static char mark[sizeof TEMPORARY_MARK];
  if (!mark[0] && fold_name(TEMPORARY_MARK, mark) != 0)
    return 0;
  size_t length = strlen(candidate);
  if (length <= TEMPORARY_SUFFIX_LENGTH)
    return 0;
  const char *suffix = candidate + length - TEMPORARY_SUFFIX_LENGTH;
  const char *digits = suffix + sizeof TEMPORARY_MARK - 1;
  char folded[PATH_BUFFER_SIZE];
  return strncmp(suffix, mark, sizeof TEMPORARY_MARK - 1) == 0 &&
         strspn(digits, "0123456789abcdefABCDEF") == RANDOM_DIGITS &&
         fold_name(name, folded) == 0 && strlen(folded) == length - TEMPORARY_SUFFIX_LENGTH &&
         strncmp(candidate, folded, length - TEMPORARY_SUFFIX_LENGTH) == 0;
}

// The leftovers a listing found, and whose they are.
struct leftover_search {
  const char *name;               // the file they would have replaced
  std::vector<std::string> found; // the names found (folded), at most MAX_LEFTOVERS
};

// The leftovers removed at a time: a run leaves at most one, so more are
// someone else's doing and wait for the next run.
enum { MAX_LEFTOVERS = 16 };

static void note_leftover(const char *folded, void *context) {
  leftover_search *search = (leftover_search *)context;
  if (search->found.size() < MAX_LEFTOVERS && is_temporary_name(folded, search->name))
    search->found.push_back(folded);
}

void remove_leftovers(below_slot slot, const char *name) {
  leftover_search search;
  search.name = name;
  if (list_entered_folder(slot, note_leftover, &search) != 0)
    return;
  for (const std::string &leftover : search.found)
    delete_plain_file(slot, leftover.c_str(), 1);
  // A leftover that could not go is no failure of the run.
  take_system_error();
}
