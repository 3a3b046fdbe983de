// write_paths.cc -- before a run writes anything: every place it writes under, its room and its
// files
//
// A name the program cannot reach, a disk too full or a file another
// program holds would otherwise stop the run half-way, with part of the
// files written.

#include "install/write_paths.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include <zip.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/file_users.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "install/path_encoding.h"
#include "install/routing.h"
#include "install/undo_record.h"
#include "payload/payload.h"

// What a jar rewrite may add per member beyond its bytes: its two headers
// with their copies of the name, and a data descriptor.
static const uint64_t MEMBER_OVERHEAD = 256;
static const uint64_t MEGABYTE = 1024 * 1024;
// What the undo record's list takes per place beyond its name, at most (a
// created file's line: its kind, size and CRC-32; an original's member adds
// MEMBER_OVERHEAD), and what the archive adds besides.
static const uint64_t LIST_LINE_BYTES = 32;
static const uint64_t RECORD_OVERHEAD = 4096;

// A file the run writes into or deletes from a folder.
struct planned_file {
  uint64_t size; // the bytes it holds afterwards
  int written;   // 1 if the run writes it, 0 if it deletes it
};

// A jar the run puts members into.
struct planned_jar {
  uint64_t members; // the bytes it may grow by, headers counted
};

// Every place the run writes under, below the root: each folder ("" or
// ending with "/") with the files written into it or deleted from it, and
// the jars.
static std::map<std::string, std::map<std::string, planned_file>> folders;
static std::map<std::string, planned_jar> jars;

static void note_place(const InstallChange *change) {
  if (change->kind == INSTALL_PUT_MEMBER) {
    planned_jar &jar = jars[change->folder];
    jar.members += change->size + MEMBER_OVERHEAD + 2 * strlen(change->name);
    return;
  }
  std::string path = std::string(change->folder) + change->name;
  size_t slash = path.rfind('/');
  size_t len = slash == std::string::npos ? 0 : slash + 1;
  folders[path.substr(0, len)][path.substr(len)] = {change->size,
                                                    change->kind == INSTALL_WRITE_FILE};
}

void tell_planned_changes(const held_folder *root, void (*on_change)(const InstallChange *change)) {
  const InstallWatcher planner = {1, on_change, NULL};
  const InstallWatcher *watcher = state.install_watcher;
  state.install_watcher = &planner;
  for (int index = 0; index < payload.count; index++) {
    if (install_entry(root, index) < 0)
      break;
  }
  state.install_watcher = watcher;
}

// Notes the place of every entry up to the first that routing refuses.
static void gather_places(const held_folder *root) {
  folders.clear();
  jars.clear();
  tell_planned_changes(root, note_place);
}

// What a walk over the places finds.
struct walk_result {
  int checking;         // 1: refuse what would stop the run and wait for held files
  uint64_t unit;        // the volume's allocation unit
  uint64_t folder_unit; // what a new folder takes there
  int64_t files;        // what the files written add, less what the files they replace hold
  uint64_t new_folders; // the folders the run creates
  uint64_t jar_growth;  // what the jars may grow by
  uint64_t largest_jar; // the largest jar rewritten, which exists twice for a while
  uint64_t record;      // what the undo record holds afterwards: originals and its list
  std::set<std::string> recorded;          // the places the undo record holds already
  std::map<std::string, int> folder_found; // each folder looked at: 1 if it is there
};

// @returns `bytes` rounded up to whole allocation units
static uint64_t in_units(uint64_t bytes, uint64_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// Adds to last_error that the run has not begun.
// @returns -1
static int nothing_installed(void) {
  char message[LAST_ERROR_SIZE];
  snprintf(message, sizeof message, "%s", get_last_error());
  set_error("%s Nothing was installed.", message);
  state.refusal = REFUSAL_UNREACHABLE;
  return -1;
}

// @returns what a refused user does next
static const char *again(void) {
  return state.again_advice ? state.again_advice : "click Install again";
}

// Sets last_error to say that another program holds `rel` (below `root`).
// @returns -1
static int refuse_in_use(const held_folder *root, const std::string &rel) {
  char program[128];
  std::string path = root->name + rel;
  char named[160] = "";
  if (file_user_name(path.c_str(), program, sizeof program))
    snprintf(named, sizeof named, " (%s)", program);
  set_error("\"%s\" is in use by another program%s. If Arduino is running, close it, then %s.",
            rel.c_str(), named, again());
  state.refusal = REFUSAL_IN_USE;
  return -1;
}

// Counts the folders of `folder` that are missing, each once: the run creates them.
static void count_missing(const held_folder *root, const std::string &folder, walk_result *walk) {
  int parent_missing = 0;
  for (size_t slash = folder.find('/'); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash + 1);
    auto known = walk->folder_found.find(part);
    if (known != walk->folder_found.end()) {
      parent_missing = !known->second;
      continue;
    }
    int found = !parent_missing && enter_folder(SLOT_WRITES, root, part.c_str(), 0) != 1;
    walk->folder_found[part] = found;
    walk->new_folders += !found;
    if (!found)
      walk->record += part.size() + LIST_LINE_BYTES; // the record lists it
    parent_missing = !found;
  }
}

// Looks at the file `rel` (`name` in the folder entered in SLOT_WRITES) as
// the run will change it. A file with other names is no obstacle: the run
// replaces a file or jar by a new one put at its name, and deleting a name
// leaves the others, so their content stays.
// @returns 0 with its size in *size (0 when absent), -1 if it stops the
// run (reason in last_error)
static int look_at_file(const held_folder *root, const std::string &rel, const char *name,
                        walk_result *walk, uint64_t *size) {
  *size = 0;
  below_file kind = file_kind_below(name, size, walk->checking);
  if (kind == BELOW_FILE_OK || kind == BELOW_FILE_ABSENT || kind == BELOW_FILE_SHARED ||
      !walk->checking)
    return 0;
  if (kind == BELOW_FILE_IN_USE)
    return refuse_in_use(root, rel);
  refuse_found(kind, rel.c_str(), "Unable to write file");
  return nothing_installed();
}

// The names a listing looks for, and those of them it found.
struct wanted_names {
  std::set<std::string> wanted;  // the folded names of the files the run writes or deletes here
  std::set<std::string> present; // those the folder holds, and leftovers of theirs
  size_t leftovers;              // the leftovers among them
};

// The leftovers kept from one listing: a run killed while it replaced a
// file leaves one, so more are someone else's doing and wait for the next run.
enum { MAX_LISTED_LEFTOVERS = 16 };

// Notes `folded`, a name list_entered_folder found, when it is wanted or
// is a new file a killed run left in place of a wanted one: a folder of
// very many other names costs the listing no memory.
static void note_name(const char *folded, void *names) {
  wanted_names *found = (wanted_names *)names;
  size_t length = strlen(folded);
  std::string replaced =
      length > TEMPORARY_SUFFIX_LENGTH ? std::string(folded, length - TEMPORARY_SUFFIX_LENGTH) : "";
  if (found->wanted.count(folded)) {
    found->present.insert(folded);
  } else if (found->leftovers < MAX_LISTED_LEFTOVERS && found->wanted.count(replaced) &&
             is_temporary_name(folded, replaced.c_str())) {
    found->present.insert(folded);
    found->leftovers++;
  }
}

// Removes the new files, of the names in `present` (as list_entered_folder
// gives them), that a run killed while it replaced one of `files` in the
// folder entered in SLOT_WRITES left there (folder_below.h: remove_leftovers).
static void remove_file_leftovers(const std::set<std::string> &present,
                                  const std::map<std::string, planned_file> &files) {
  for (const std::string &name : present) {
    // Only a name of that shape costs a look through the files.
    if (name.size() <= TEMPORARY_SUFFIX_LENGTH ||
        !is_temporary_name(name.c_str(),
                           name.substr(0, name.size() - TEMPORARY_SUFFIX_LENGTH).c_str()))
      continue;
    for (const auto &file : files) {
      if (is_temporary_name(name.c_str(), file.first.c_str()))
        delete_plain_file(SLOT_WRITES, name.c_str(), 1);
    }
  }
  take_system_error();
}

// Counts what the undo record keeps of the file `rel`, holding `size`
// bytes before the run (0 when absent), unless it holds it already.
static void note_recorded(const std::string &rel, uint64_t size, walk_result *walk) {
  if (walk->recorded.count(rel))
    return;
  walk->record += size + rel.size() + LIST_LINE_BYTES + (size > 0 ? MEMBER_OVERHEAD : 0);
}

// Adds up what the undo record of `root` holds already.
// @returns 0, or -1 if it is there but cannot be read (reason in last_error)
static int count_record(const held_folder *root, walk_result *walk) {
  undo_record record;
  undo_archive archive;
  int found = read_undo_record(root, &record, &archive);
  close_undo_archive(&archive);
  leave_folder(SLOT_JAR);
  for (const undo_item &item : record.items) {
    walk->recorded.insert(item.rel);
    walk->record +=
        (item.kind == UNDO_ORIGINAL ? item.size : 0) + item.rel.size() + LIST_LINE_BYTES;
  }
  return found < 0 ? -1 : 0;
}

// Walks to `folder` as the run will, from the held root and following no
// link, and looks at each of its `files` there: a missing folder is made
// by the run, but a link, a file with other names, a FIFO, device or
// socket, a folder where a file goes or a file another program holds would
// stop it half-way.
// @returns 0 if the run can write there, -1 if not (reason in last_error)
static int walk_folder(const held_folder *root, const std::string &folder,
                       const std::map<std::string, planned_file> &files, walk_result *walk) {
  int entered = enter_folder(SLOT_WRITES, root, folder.c_str(), 0);
  if (entered < 0)
    return walk->checking ? nothing_installed() : 0;
  if (entered == 1) {
    count_missing(root, folder, walk);
    for (const auto &file : files) {
      note_recorded(folder + file.first, 0, walk);
      if (file.second.written)
        walk->files += (int64_t)in_units(file.second.size, walk->unit);
    }
    return 0;
  }
  // One listing of the folder spares a look at each file still to be made.
  wanted_names names = {{}, {}, 0};
  char folded[PATH_BUFFER_SIZE];
  for (const auto &file : files)
    if (fold_name(file.first.c_str(), folded) == 0)
      names.wanted.insert(folded);
  int listed = list_entered_folder(SLOT_WRITES, note_name, &names) == 0;
  if (walk->checking)
    remove_file_leftovers(names.present, files);
  for (const auto &file : files) {
    uint64_t old_size = 0;
    int absent =
        listed && fold_name(file.first.c_str(), folded) == 0 && !names.present.count(folded);
    if (!absent && look_at_file(root, folder + file.first, file.first.c_str(), walk, &old_size) < 0)
      return -1;
    note_recorded(folder + file.first, old_size, walk);
    // A deleted file's room is not counted on: it may go after the writes.
    if (file.second.written)
      walk->files +=
          (int64_t)in_units(file.second.size, walk->unit) - (int64_t)in_units(old_size, walk->unit);
  }
  return 0;
}

// Looks at the jar `jar` as the run will change it: opened as the run
// opens it, and held by no other program.
// @returns 0 if it can be rewritten, -1 if not (reason in last_error)
static int walk_jar(const held_folder *root, const std::string &jar, const planned_jar &plan,
                    walk_result *walk) {
  size_t slash = jar.rfind('/');
  std::string folder = slash == std::string::npos ? "" : jar.substr(0, slash + 1);
  uint64_t size = 0;
  if (enter_folder(SLOT_WRITES, root, folder.c_str(), 0) == 0 &&
      look_at_file(root, jar, jar.c_str() + folder.size(), walk, &size) < 0)
    return -1;
  note_recorded(jar, size, walk);
  walk->jar_growth += in_units(plan.members, walk->unit);
  if (in_units(size, walk->unit) > walk->largest_jar)
    walk->largest_jar = in_units(size, walk->unit);
  if (!walk->checking)
    return 0;
  zip_t *archive = open_jar(root, jar.c_str());
  if (!archive) {
    // Told as a jar failure is, with the scanners' advice (install_steps.cc).
    nothing_installed();
    state.refusal = REFUSAL_JAR;
    return -1;
  }
  discard_jar(archive);
  return 0;
}

// Walks every place of the run below `root`, adding up the room it needs
// into state.install_needed and the room left into state.install_available
// (UINT64_MAX when the volume does not tell).
// @returns 0, or -1 when `walk` checks and a place stops the run (reason
// in last_error, state.refusal says which kind)
static int walk_places(const held_folder *root, walk_result *walk) {
  volume_room room = {0, 0, 0};
  int told = held_folder_space(root, &room) == 0 && room.unit > 0;
  walk->unit = told ? room.unit : 4096;
  walk->folder_unit = told ? room.folder : walk->unit;
  gather_places(root);
  int result = count_record(root, walk) < 0 && walk->checking ? nothing_installed() : 0;
  for (auto place = folders.begin(); result == 0 && place != folders.end(); ++place) {
    std::string path = root->name + place->first;
    if (walk->checking && !path_encoding_usable(path.c_str()))
      result = nothing_installed();
    else
      result = walk_folder(root, place->first, place->second, walk);
  }
  for (auto jar = jars.begin(); result == 0 && jar != jars.end(); ++jar) {
    std::string path = root->name + jar->first;
    if (walk->checking && !path_encoding_usable(path.c_str()))
      result = nothing_installed();
    else
      result = walk_jar(root, jar->first, jar->second, walk);
  }
  leave_folder(SLOT_WRITES);
  // The new record is written whole before the old one goes.
  uint64_t record = in_units(walk->record + RECORD_OVERHEAD, walk->unit);
  // The uninstaller a completed run puts into the folder counts too.
  int64_t needed = walk->files + (int64_t)(walk->new_folders * walk->folder_unit) +
                   (int64_t)walk->jar_growth + (int64_t)walk->largest_jar + (int64_t)record +
                   (int64_t)in_units(state.removal_room, walk->unit);
  state.install_needed = needed > 0 ? (uint64_t)needed : 0;
  state.install_available = told ? room.available : UINT64_MAX;
  return result;
}

int check_write_paths(const held_folder *root) {
  state.refusal = REFUSAL_NONE;
  if (!path_encoding_usable(root->name)) {
    state.refusal = REFUSAL_UNREACHABLE;
    return -1;
  }
  walk_result walk = {};
  walk.checking = 1;
  if (walk_places(root, &walk) < 0)
    return -1;
  if (state.install_watcher && state.install_watcher->on_room)
    state.install_watcher->on_room();
  if (state.install_needed <= state.install_available)
    return 0;
  set_error("Pellixkit needs %" PRIu64 " MB on the disk that holds \"%s\", and only %" PRIu64
            " MB are free. Free some space, then %s.",
            (state.install_needed + MEGABYTE - 1) / MEGABYTE, root->name,
            state.install_available / MEGABYTE, again());
  state.refusal = REFUSAL_NO_SPACE;
  return -1;
}

int measure_install_space(const held_folder *root) {
  walk_result walk = {};
  walk_places(root, &walk);
  return state.install_available == UINT64_MAX ? -1 : 0;
}
