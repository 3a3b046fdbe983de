// uninstall.cc -- put an Arduino folder back as it was before Pellixkit, in slices of time

#include "install/uninstall.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/file_users.h"
#include "install/folder_below.h"
#include "install/last_error.h"
#include "install/path_encoding.h"
#include "install/undo_record.h"

enum { READ_CHUNK = 65536 };

static const uint64_t MEGABYTE = 1024 * 1024;

// The uninstall under way, from uninstall_begin to uninstall_end.
struct uninstall_run {
  undo_record record;            // what the installs changed
  undo_archive archive;          // the record's archive, holding the originals
  std::vector<size_t> order;     // record.items in the order they are handled
  size_t next;                   // the place in `order` handled next; order.size(): the record
  std::string current;           // the place handled last
  std::vector<std::string> kept; // the places kept, as uninstall_kept gives them
  std::map<std::string, std::set<std::string>> names; // each folder's recorded files, folded
  std::string cleaned; // the folder whose leftovers were removed last
  std::string spared;  // the created file left to the caller (uninstall_spare), or ""
  int completed;       // 1 if the marker tells that the last install completed
};

static uninstall_run run;

// @returns the folder part of `rel` ("" or ending with "/"); a folder's is its parent
static std::string folder_of(const std::string &rel) {
  size_t slash = rel.rfind('/', rel.size() >= 2 ? rel.size() - 2 : 0);
  return slash == std::string::npos ? "" : rel.substr(0, slash + 1);
}

// @returns the last name of `rel`, without a folder's "/"
static std::string name_of(const std::string &rel) {
  std::string name = rel.substr(folder_of(rel).size());
  if (!name.empty() && name.back() == '/')
    name.pop_back();
  return name;
}

// Puts the record's places in the order they are handled: files, by
// name so that each folder is entered once; created folders, deepest
// first, each once the files below it are gone; the version marker last.
static void order_items(void) {
  const std::vector<undo_item> &items = run.record.items;
  run.order.clear();
  for (size_t i = 0; i < items.size(); i++)
    run.order.push_back(i);
  auto rank = [&](size_t i) { return items[i].marker ? 2 : items[i].kind == UNDO_FOLDER ? 1 : 0; };
  std::vector<std::string> folders;
  for (const undo_item &item : items)
    folders.push_back(folder_of(item.rel));
  std::sort(run.order.begin(), run.order.end(), [&](size_t a, size_t b) {
    if (rank(a) != rank(b))
      return rank(a) < rank(b);
    if (items[a].kind == UNDO_FOLDER)
      return items[a].rel > items[b].rel; // a folder sorts after those below it
    if (folders[a] != folders[b])
      return folders[a] < folders[b];
    return items[a].rel < items[b].rel;
  });
  run.names.clear();
  char folded[PATH_BUFFER_SIZE];
  for (const undo_item &item : items)
    if (item.kind != UNDO_FOLDER && fold_name(name_of(item.rel).c_str(), folded) == 0)
      run.names[folder_of(item.rel)].insert(folded);
}

// @returns 1 if the open descriptor `fd` holds `size` bytes of CRC-32 `crc`, else 0
static int holds_written(int fd, uint64_t size, uint32_t crc) {
  static unsigned char chunk[READ_CHUNK];
  uint64_t done = 0;
  uLong sum = crc32_z(0, NULL, 0);
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    sum = crc32_z(sum, chunk, (size_t)got);
    done += (uint64_t)got;
  }
  return got == 0 && done == size && (uint32_t)sum == crc;
}

// The install writes the version marker last, after deleting it before
// its first change: a marker that holds what the record says it gets
// tells that the last install completed. Without a marker in the record,
// none is known to have been cut short.
// @returns 1 if the last install into `root` completed, else 0
static int install_completed(const held_folder *root) {
  for (const undo_item &item : run.record.items) {
    if (!item.marker)
      continue;
    int fd;
    uint64_t size;
    if (open_below_for_reading(root, item.rel.c_str(), &fd, &size) != BELOW_FILE_OK)
      return 0;
    int holds = holds_written(fd, run.record.marker_size, run.record.marker_crc);
    close(fd);
    leave_folder(SLOT_READS);
    return holds;
  }
  return 1;
}

// Sets *refusal and adds to last_error that nothing was changed.
// @returns -1
static int refuse(uninstall_refusal kind, uninstall_refusal *refusal) {
  char message[LAST_ERROR_SIZE];
  snprintf(message, sizeof message, "%s", get_last_error());
  set_error("%s Nothing was changed.", message);
  *refusal = kind;
  leave_folder(SLOT_WRITES);
  leave_folder(SLOT_JAR);
  return -1;
}

// Looks at the place of `item` as the uninstall will change it: reached
// without a link, a plain file (or folder) or nothing, held by no other
// program.
// @returns 0 if the uninstall can change it, -1 if not (reason in last_error, kind in *refusal)
static int look_at_item(const held_folder *root, const undo_item &item,
                        uninstall_refusal *refusal) {
  if (item.kind == UNDO_CREATED && item.rel == run.spared)
    return 0;
  std::string path = root->name + item.rel;
  if (!path_encoding_usable(path.c_str()))
    return refuse(UNINSTALL_UNREACHABLE, refusal);
  if (item.kind == UNDO_FOLDER)
    return enter_folder(SLOT_WRITES, root, item.rel.c_str(), 0) < 0
               ? refuse(UNINSTALL_UNREACHABLE, refusal)
               : 0;
  int entered = enter_folder(SLOT_WRITES, root, folder_of(item.rel).c_str(), 0);
  if (entered != 0)
    return entered > 0 ? 0 : refuse(UNINSTALL_UNREACHABLE, refusal);
  uint64_t size;
  below_file kind = file_kind_below(name_of(item.rel).c_str(), &size, 1);
  if (kind == BELOW_FILE_OK || kind == BELOW_FILE_ABSENT || kind == BELOW_FILE_SHARED)
    return 0;
  if (kind == BELOW_FILE_IN_USE) {
    char program[128], named[160] = "";
    if (file_user_name(path.c_str(), program, sizeof program))
      snprintf(named, sizeof named, " (%s)", program);
    set_error("\"%s\" is in use by another program%s. If Arduino is running, close it, then %s.",
              item.rel.c_str(), named,
              state.again_advice ? state.again_advice : "remove Pellixkit again");
    return refuse(UNINSTALL_IN_USE, refusal);
  }
  refuse_found(kind, item.rel.c_str(),
               item.kind == UNDO_CREATED ? "Unable to remove" : "Unable to restore");
  return refuse(UNINSTALL_UNREACHABLE, refusal);
}

// Checks the volume's room for the originals written back: each exists
// twice for a moment, beside the file it replaces.
// @returns 0 if there is room, -1 if not (reason in last_error, kind in *refusal)
static int check_room(const held_folder *root, uninstall_refusal *refusal) {
  volume_room room = {0, 0, 0};
  int told = held_folder_space(root, &room) == 0 && room.unit > 0;
  uint64_t unit = told ? room.unit : 4096, needed = 0, largest = 0;
  for (const undo_item &item : run.record.items) {
    uint64_t units = (item.size + unit - 1) / unit * unit;
    if (item.kind == UNDO_ORIGINAL) {
      needed += units;
      largest = std::max(largest, units);
    }
  }
  state.install_needed = needed + largest;
  state.install_available = told ? room.available : UINT64_MAX;
  if (state.install_needed <= state.install_available)
    return 0;
  set_error("Removing Pellixkit needs %" PRIu64
            " MB on the disk that holds \"%s\", and only %" PRIu64
            " MB are free. Free some space, then %s.",
            (state.install_needed + MEGABYTE - 1) / MEGABYTE, root->name,
            state.install_available / MEGABYTE,
            state.again_advice ? state.again_advice : "remove Pellixkit again");
  return refuse(UNINSTALL_NO_SPACE, refusal);
}

int uninstall_begin(const held_folder *root, uninstall_refusal *refusal) {
  uninstall_end();
  run.kept.clear();
  run.current.clear();
  run.next = 0;
  run.cleaned = "\n"; // no folder's name
  *refusal = UNINSTALL_NOT_REFUSED;
  int found = read_undo_record(root, &run.record, &run.archive);
  if (found == 0) {
    set_error("\"%s\" holds no record of a Pellixkit install to undo (\"%s%s\"): Pellixkit was "
              "not installed there by this installer, or has been removed.",
              root->name, UNDO_RECORD_FOLDER, UNDO_RECORD_NAME);
    // What a run killed while it wrote its first record left is its own.
    if (enter_folder(SLOT_JAR, root, UNDO_RECORD_FOLDER, 0) == 0)
      remove_leftovers(SLOT_JAR, UNDO_RECORD_NAME);
  }
  if (found <= 0)
    return refuse(UNINSTALL_NO_RECORD, refusal);
  leave_folder(SLOT_JAR);
  run.completed = install_completed(root);
  order_items();
  for (size_t index : run.order)
    if (look_at_item(root, run.record.items[index], refusal) < 0)
      return -1;
  leave_folder(SLOT_WRITES);
  return check_room(root, refusal);
}

static void note_leftover(const char *folded, void *listed) {
  ((std::vector<std::string> *)listed)->push_back(folded);
}

// Removes from the folder entered in SLOT_WRITES, `folder`, the new files
// that a run killed while it replaced a recorded file there left: one
// listing for the whole folder.
static void remove_folder_leftovers(const std::string &folder) {
  if (run.cleaned == folder)
    return;
  run.cleaned = folder;
  const std::set<std::string> &recorded = run.names[folder];
  std::vector<std::string> listed;
  list_entered_folder(SLOT_WRITES, note_leftover, &listed);
  for (const std::string &name : listed) {
    if (name.size() <= TEMPORARY_SUFFIX_LENGTH)
      continue;
    std::string replaced = name.substr(0, name.size() - TEMPORARY_SUFFIX_LENGTH);
    if (recorded.count(replaced) && is_temporary_name(name.c_str(), replaced.c_str()))
      delete_plain_file(SLOT_WRITES, name.c_str(), 1);
  }
  take_system_error();
}

// Removes the created file `item` if it holds what the install wrote, or
// what a run killed while writing it left (a shorter file, while the last
// install has not completed); a changed one is kept.
// @returns 0, or -1 if it could not be removed (reason in last_error)
static int remove_created(const held_folder *root, const undo_item &item) {
  std::string folder = folder_of(item.rel), name = name_of(item.rel);
  int entered = enter_folder(SLOT_WRITES, root, folder.c_str(), 0);
  if (entered != 0)
    return entered > 0 ? 0 : -1;
  remove_folder_leftovers(folder);
  int fd;
  uint64_t size = 0;
  below_file kind = open_file_for_reading(SLOT_WRITES, name.c_str(), &fd, &size);
  if (kind == BELOW_FILE_ABSENT)
    return 0;
  int same = kind == BELOW_FILE_OK && holds_written(fd, item.size, item.crc);
  if (kind == BELOW_FILE_OK)
    close(fd);
  int cut_short = kind == BELOW_FILE_OK && !run.completed && size < item.size;
  if (!same && !cut_short) {
    run.kept.push_back(item.rel);
    return 0;
  }
  below_file deleted = delete_file_below(name.c_str());
  if (deleted == BELOW_FILE_OK || deleted == BELOW_FILE_ABSENT)
    return 0;
  return refuse_found(deleted, item.rel.c_str(), "Unable to remove");
}

// Writes the original bytes of `item` back at its name, as a new file
// renamed over what is there.
// @returns 0, or -1 if it could not be (reason in last_error)
static int restore_original(const held_folder *root, const undo_item &item) {
  std::string name = name_of(item.rel);
  if (enter_folder(SLOT_JAR, root, folder_of(item.rel).c_str(), 1) != 0)
    return -1;
  void *bytes = malloc(item.size > 0 ? (size_t)item.size : 1);
  zip_file_t *file = bytes ? zip_fopen(run.archive.archive, item.member.c_str(), 0) : NULL;
  int read_whole = file && zip_fread(file, bytes, item.size) == (zip_int64_t)item.size;
  if (file && zip_fclose(file) != 0)
    read_whole = 0;
  int restored =
      read_whole && replace_jar_below(name.c_str(), bytes, (size_t)item.size, &item.rights) == 0;
  free(bytes);
  if (restored)
    return 0;
  set_error("Unable to restore \"%s\".%s", item.rel.c_str(), take_system_error());
  return -1;
}

// Deletes the created folder `item` when it is empty; one that is not is kept.
// @returns 0, or -1 if its parent could not be reached (reason in last_error)
static int remove_folder(const held_folder *root, const undo_item &item) {
  // On Windows a folder held open cannot go.
  leave_folder(SLOT_WRITES);
  leave_folder(SLOT_JAR);
  leave_folder(SLOT_READS);
  int entered = enter_folder(SLOT_WRITES, root, folder_of(item.rel).c_str(), 0);
  if (entered != 0)
    return entered > 0 ? 0 : -1;
  below_file deleted = delete_empty_folder_below(name_of(item.rel).c_str());
  if (deleted != BELOW_FILE_OK && deleted != BELOW_FILE_ABSENT)
    run.kept.push_back(item.rel);
  take_system_error();
  return 0;
}

// Deletes the record, and what runs killed while they wrote it left.
// @returns 0, or -1 if it stays (reason in last_error)
static int remove_record(const held_folder *root) {
  run.current = UNDO_RECORD_FOLDER UNDO_RECORD_NAME;
  if (enter_folder(SLOT_WRITES, root, UNDO_RECORD_FOLDER, 0) != 0)
    return -1;
  remove_leftovers(SLOT_WRITES, UNDO_RECORD_NAME);
  below_file deleted = delete_file_below(UNDO_RECORD_NAME);
  if (deleted == BELOW_FILE_OK || deleted == BELOW_FILE_ABSENT)
    return 0;
  return refuse_found(deleted, run.current.c_str(), "Unable to remove");
}

// Handles the place `run.next` of the order.
// @returns 0, or -1 if its change failed (reason in last_error)
static int handle_next(const held_folder *root) {
  if (run.next == run.order.size())
    return remove_record(root);
  const undo_item &item = run.record.items[run.order[run.next]];
  run.current = item.rel;
  switch (item.kind) {
  case UNDO_CREATED:
    return item.rel == run.spared ? 0 : remove_created(root, item);
  case UNDO_ORIGINAL:
    return restore_original(root, item);
  case UNDO_FOLDER:
    return remove_folder(root, item);
  }
  return 0;
}

int uninstall_steps(const held_folder *root, double seconds) {
  typedef std::chrono::steady_clock clock;
  const clock::time_point end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  if (run.next > run.order.size())
    return 1;
  int result = 0;
  while (result == 0) {
    if (handle_next(root) < 0) {
      result = -1;
      break;
    }
    if (run.next++ == run.order.size())
      result = 1;
    else if (clock::now() >= end)
      break;
  }
  if (result != 0) {
    leave_folder(SLOT_WRITES);
    leave_folder(SLOT_JAR);
  }
  return result;
}

int uninstall_done(void) {
  return (int)run.next;
}

int uninstall_total(void) {
  return (int)run.order.size() + 1;
}

const char *uninstall_current(void) {
  return run.current.c_str();
}

int uninstall_kept_count(void) {
  return (int)run.kept.size();
}

const char *uninstall_kept(int index) {
  return index >= 0 && index < (int)run.kept.size() ? run.kept[(size_t)index].c_str() : "";
}

void uninstall_spare(const char *rel) {
  run.spared = rel;
}

void uninstall_end(void) {
  close_undo_archive(&run.archive);
  run.record.items.clear();
  run.order.clear();
  run.names.clear();
  leave_folder(SLOT_WRITES);
  leave_folder(SLOT_JAR);
}
