// undo_record.cc -- what an install changes, kept in the Arduino folder before it changes it

#include "install/undo_record.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <set>

#include <zip.h>
#include <zlib.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/install_events.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "install/locations.h"
#include "install/write_paths.h"

// The record's list, and the first line it starts with.
static const char LIST_MEMBER[] = "record.txt";
static const char LIST_HEADER[] = "pellixkit-undo\t1";
static const char MARKER_NAME[] = "pellixkit.txt";
// The members' date, 1 January 1980 in the archive's own format.
static const zip_uint16_t RECORD_DOS_DATE = (0 << 9) | (1 << 5) | 1;

int undo_name_usable(const std::string &rel, int folder) {
  if (rel.empty() || rel.size() >= PATH_BUFFER_SIZE || (rel.back() == '/') != (folder != 0))
    return 0;
  size_t start = 0;
  while (start < rel.size()) {
    size_t slash = rel.find('/', start);
    size_t end = slash == std::string::npos ? rel.size() : slash;
    std::string name = rel.substr(start, end - start);
    if (name.empty() || name == "." || name == "..")
      return 0;
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
        return 0;
    start = end + 1;
  }
  return 1;
}

// Reads the whole file `name` of the folder entered in `slot`: a plain
// file, opened without following a link or waiting.
// @returns BELOW_FILE_OK with its bytes in *data (free with free()) and
// their number in *size, else what was found (BELOW_FILE_FAILED when it
// could not be read)
static below_file read_whole_file(below_slot slot, const char *name, void **data, size_t *size) {
  int fd;
  uint64_t length;
  below_file kind = open_file_for_reading(slot, name, &fd, &length);
  if (kind != BELOW_FILE_OK)
    return kind;
  char *bytes = length < SIZE_MAX / 2 ? (char *)malloc(length > 0 ? (size_t)length : 1) : NULL;
  size_t done = 0;
  while (bytes && done < length) {
    ssize_t n = read(fd, bytes + done, (size_t)(length - done));
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  close(fd);
  if (!bytes || done != length) {
    free(bytes);
    return BELOW_FILE_FAILED;
  }
  *data = bytes;
  *size = done;
  return BELOW_FILE_OK;
}

// Splits `line` at its tabs.
static std::vector<std::string> fields_of(const std::string &line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// @returns 1 with the decimal number `text` in *value, else 0
static int number_of(const std::string &text, uint64_t *value) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != text.npos)
    return 0;
  *value = strtoull(text.c_str(), NULL, 10);
  return 1;
}

// Reads one line of the list into `record`.
// @returns 1 if it is a line of the list, 0 if not
static int parse_line(const std::vector<std::string> &f, undo_record *record) {
  undo_item item = {UNDO_CREATED, "", 0, 0, "", {0, 0, 0}, 0};
  uint64_t crc, mode, owner, group;
  if (f[0] == "created" && f.size() == 4 && number_of(f[1], &item.size) && number_of(f[2], &crc) &&
      crc <= UINT32_MAX) {
    item.crc = (uint32_t)crc;
    item.rel = f[3];
  } else if (f[0] == "original" && f.size() == 7 && number_of(f[1], &item.size) &&
             number_of(f[2], &mode) && number_of(f[3], &owner) && number_of(f[4], &group) &&
             !f[5].empty()) {
    item.kind = UNDO_ORIGINAL;
    item.rights = {(unsigned)mode, (uint32_t)owner, (uint32_t)group};
    item.member = f[5];
    item.rel = f[6];
  } else if (f[0] == "folder" && f.size() == 2) {
    item.kind = UNDO_FOLDER;
    item.rel = f[1];
  } else if (f[0] == "marker" && f.size() == 4 && number_of(f[2], &record->marker_size) &&
             number_of(f[3], &crc) && crc <= UINT32_MAX) {
    record->marker_crc = (uint32_t)crc;
    for (undo_item &known : record->items)
      if (known.rel == f[1] && known.kind != UNDO_FOLDER)
        known.marker = 1;
    return 1;
  } else {
    return 0;
  }
  if (!undo_name_usable(item.rel, item.kind == UNDO_FOLDER))
    return 0;
  record->items.push_back(item);
  return 1;
}

// Reads the list `text` into `record`.
// @returns 0 if it is whole, -1 if not
static int parse_list(const std::string &text, undo_record *record) {
  record->items.clear();
  size_t start = 0;
  int line_number = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> f = fields_of(text.substr(start, end - start));
    line_number++;
    if (line_number == 1) {
      if (text.compare(0, end, LIST_HEADER) != 0)
        return -1;
    } else if (f[0] == "end" && f.size() == 1) {
      return start + 4 == text.size() ? 0 : -1;
    } else if (!parse_line(f, record)) {
      return -1;
    }
  }
  return -1;
}

// @returns the list of `record` as the archive keeps it
static std::string list_text(const undo_record &record) {
  std::string text = std::string(LIST_HEADER) + "\n";
  char numbers[128];
  for (const undo_item &item : record.items) {
    if (item.kind == UNDO_CREATED) {
      snprintf(numbers, sizeof numbers, "created\t%" PRIu64 "\t%" PRIu32 "\t", item.size, item.crc);
      text += numbers + item.rel + "\n";
    } else if (item.kind == UNDO_ORIGINAL) {
      snprintf(numbers, sizeof numbers, "original\t%" PRIu64 "\t%u\t%" PRIu32 "\t%" PRIu32 "\t",
               item.size, item.rights.mode, item.rights.owner, item.rights.group);
      text += numbers + item.member + "\t" + item.rel + "\n";
    } else {
      text += "folder\t" + item.rel + "\n";
    }
  }
  for (const undo_item &item : record.items) {
    if (!item.marker)
      continue;
    snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu32 "\n", record.marker_size,
             record.marker_crc);
    text += "marker\t" + item.rel + numbers;
  }
  return text + "end\n";
}

// @returns the list member's text of `archive`, or -1 if it cannot be read whole
static int read_list(zip_t *archive, std::string *text) {
  zip_stat_t info;
  if (zip_stat(archive, LIST_MEMBER, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
      info.size > 64 * 1024 * 1024)
    return -1;
  zip_file_t *file = zip_fopen(archive, LIST_MEMBER, 0);
  if (!file)
    return -1;
  text->assign((size_t)info.size, '\0');
  // Read to its end, the member's checksum is checked too.
  char extra;
  int whole = zip_fread(file, &(*text)[0], info.size) == (zip_int64_t)info.size &&
              zip_fread(file, &extra, 1) == 0;
  return zip_fclose(file) == 0 && whole ? 0 : -1;
}

// @returns 1 if every original of `record` has its member in `archive`, of its size
static int originals_present(zip_t *archive, const undo_record &record) {
  for (const undo_item &item : record.items) {
    zip_stat_t info;
    if (item.kind == UNDO_ORIGINAL && (zip_stat(archive, item.member.c_str(), 0, &info) != 0 ||
                                       !(info.valid & ZIP_STAT_SIZE) || info.size != item.size))
      return 0;
  }
  return 1;
}

void close_undo_archive(undo_archive *archive) {
  if (archive->archive)
    zip_discard(archive->archive);
  if (archive->source)
    zip_source_free(archive->source);
  *archive = {NULL, NULL};
}

int read_undo_record(const held_folder *root, undo_record *record, undo_archive *archive) {
  *archive = {NULL, NULL};
  *record = {{}, 0, 0};
  int entered = enter_folder(SLOT_JAR, root, UNDO_RECORD_FOLDER, 0);
  if (entered != 0)
    return entered > 0 ? 0 : -1;
  void *data = NULL;
  size_t size = 0;
  below_file found = read_whole_file(SLOT_JAR, UNDO_RECORD_NAME, &data, &size);
  if (found == BELOW_FILE_ABSENT)
    return 0;
  const char *rel = UNDO_RECORD_FOLDER UNDO_RECORD_NAME;
  if (found != BELOW_FILE_OK)
    return refuse_found(found, rel, "Unable to read the undo record");
  archive->archive = open_archive_in_memory(data, size, ZIP_CHECKCONS, &archive->source);
  std::string text;
  if (archive->archive && read_list(archive->archive, &text) == 0 &&
      parse_list(text, record) == 0 && originals_present(archive->archive, *record))
    return 1;
  close_undo_archive(archive);
  set_error("The undo record \"%s\" is not whole or not one this installer wrote.", rel);
  return -1;
}

// A file a run is about to change, as the check routes it.
struct planned_change {
  int written;   // 1 for a file the run writes, 0 for a deletion or a jar
  uint32_t size; // the bytes written
  uint32_t crc;  // their CRC-32
  int jar;       // 1 for a jar the run puts members into
};

// Every place the run is about to change, by its path below the folder.
static std::map<std::string, planned_change> planned;

static void note_change(const InstallChange *change) {
  if (change->kind == INSTALL_PUT_MEMBER) {
    planned[change->folder] = {0, 0, 0, 1};
    return;
  }
  // A planned write tells no bytes: they may not be unpacked yet.
  planned[std::string(change->folder) + change->name] = {change->kind == INSTALL_WRITE_FILE,
                                                         change->size, change->crc, 0};
}

// The record being added to, and what it knew before.
struct record_update {
  undo_record record;                 // the record, with what is added
  undo_archive archive;               // its archive, open for changes
  std::map<std::string, size_t> at;   // each place's item in record.items
  std::map<std::string, int> present; // each folder looked at: 1 if it is there
};

// Gives member `index` of `archive` a fixed time: the same changes make
// the same record, whenever they are made.
static void set_fixed_time(zip_t *archive, zip_int64_t index) {
  zip_file_set_dostime(archive, (zip_uint64_t)index, 0, RECORD_DOS_DATE, 0);
}

// Adds `item` to the update; an original's bytes, `data` of its size
// (from malloc), become a member of the archive, which frees them.
// @returns 0, or -1 if the archive refused them (reason in last_error)
static int add_item(record_update *update, undo_item item, void *data) {
  if (item.kind == UNDO_ORIGINAL) {
    char member[32];
    snprintf(member, sizeof member, "originals/%zu", update->record.items.size());
    item.member = member;
    zip_source_t *source = zip_source_buffer(update->archive.archive, data, item.size, 1);
    zip_int64_t added = source ? zip_file_add(update->archive.archive, member, source, 0) : -1;
    if (added < 0) {
      if (source)
        zip_source_free(source);
      else
        free(data);
      set_error("Unable to keep \"%s\" in the undo record.", item.rel.c_str());
      return -1;
    }
    // Jars are compressed already, and the rest is small beside them.
    zip_set_file_compression(update->archive.archive, (zip_uint64_t)added, ZIP_CM_STORE, 0);
    set_fixed_time(update->archive.archive, added);
  }
  update->at[item.rel] = update->record.items.size();
  update->record.items.push_back(item);
  return 0;
}

// Reads the record of `root`, or starts a new one, for changes.
// @returns 0, or -1 if the record is there but cannot be read (reason in last_error)
static int open_update(const held_folder *root, record_update *update) {
  int found = read_undo_record(root, &update->record, &update->archive);
  if (found < 0)
    return -1;
  if (found == 0) {
    // An empty buffer holds no block of ours: libzip would not free one.
    update->archive.archive =
        open_archive_in_memory(NULL, 0, ZIP_TRUNCATE, &update->archive.source);
    if (!update->archive.archive) {
      close_undo_archive(&update->archive);
      set_error("Unable to start the undo record: out of memory.");
      return -1;
    }
  }
  for (size_t i = 0; i < update->record.items.size(); i++)
    update->at[update->record.items[i].rel] = i;
  return 0;
}

// Writes the update's list into its archive and the archive over the
// record of `root`, on the disk before this returns; the update is closed.
// @returns 0 if written, -1 if the record is as before (reason in last_error)
static int save_update(const held_folder *root, record_update *update) {
  std::string text = list_text(update->record);
  zip_t *archive = update->archive.archive;
  void *copy = malloc(text.size());
  zip_source_t *source = copy ? zip_source_buffer(archive, copy, text.size(), 1) : NULL;
  if (copy)
    memcpy(copy, text.data(), text.size());
  zip_int64_t at = zip_name_locate(archive, LIST_MEMBER, 0);
  if (source && at >= 0 && zip_file_replace(archive, (zip_uint64_t)at, source, 0) != 0)
    at = -1;
  else if (source && at < 0)
    at = zip_file_add(archive, LIST_MEMBER, source, 0);
  int put = source && at >= 0;
  if (put) {
    // Compressing the list would cost the install more than its room.
    zip_set_file_compression(archive, (zip_uint64_t)at, ZIP_CM_STORE, 0);
    set_fixed_time(archive, at);
  }
  if (!put && source)
    zip_source_free(source);
  else if (!put)
    free(copy);
  int closed = put && zip_close(archive) == 0;
  if (closed)
    update->archive.archive = NULL;
  size_t size = 0;
  void *bytes = closed ? source_bytes(update->archive.source, &size) : NULL;
  close_undo_archive(&update->archive);
  kept_rights rights;
  own_file_rights(&rights);
  int written = bytes && enter_folder(SLOT_JAR, root, UNDO_RECORD_FOLDER, 1) == 0 &&
                replace_jar_below(UNDO_RECORD_NAME, bytes, size, &rights) == 0;
  free(bytes);
  leave_folder(SLOT_JAR);
  if (written)
    return 0;
  set_error("Unable to write the undo record \"%s%s\".%s", UNDO_RECORD_FOLDER, UNDO_RECORD_NAME,
            take_system_error());
  return -1;
}

// Notes in the update each folder of `folder` ("" or ending with "/")
// that is missing, each once: the run creates it.
static void note_missing_folders(const held_folder *root, const std::string &folder,
                                 record_update *update) {
  int parent_missing = 0;
  for (size_t slash = folder.find('/'); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash + 1);
    auto known = update->present.find(part);
    if (known == update->present.end()) {
      int found = !parent_missing && enter_folder(SLOT_JAR, root, part.c_str(), 0) == 0;
      known = update->present.emplace(part, found).first;
      if (!found && !update->at.count(part))
        add_item(update, {UNDO_FOLDER, part, 0, 0, "", {0, 0, 0}, 0}, NULL);
    }
    parent_missing = !known->second;
  }
}

static void note_listed(const char *folded, void *names) {
  ((std::set<std::string> *)names)->insert(folded);
}

// Keeps the bytes of the file `name` (`rel` below the folder) of the
// folder entered in SLOT_JAR, before the run writes or deletes it.
// @returns 0 if kept, 1 if nothing has that name, -1 if it cannot be read
// (reason in last_error)
static int note_file(record_update *update, const std::string &rel, const char *name) {
  void *data = NULL;
  size_t size = 0;
  kept_rights rights = {0, 0, 0};
  below_file found = read_jar_below(name, &data, &size, &rights);
  if (found == BELOW_FILE_OK)
    return add_item(update, {UNDO_ORIGINAL, rel, size, 0, "", rights, 0}, data);
  if (found == BELOW_FILE_ABSENT)
    return 1;
  return refuse_found(found, rel.c_str(), "Unable to keep in the undo record");
}

// Records each planned change of `rels`, the files of the folder
// `folder` ("" or ending with "/") below `root`, that the record does not
// hold yet.
// @returns 0, or -1 (reason in last_error)
static int note_folder(const held_folder *root, const std::string &folder,
                       const std::vector<std::string> &rels, record_update *update) {
  int entered = enter_folder(SLOT_JAR, root, folder.c_str(), 0);
  if (entered < 0)
    return -1;
  // A folder another program holds so that it cannot be listed is looked
  // at name by name.
  std::set<std::string> names;
  int listed = entered == 0 && list_entered_folder(SLOT_JAR, note_listed, &names) == 0;
  take_system_error();
  if (entered > 0)
    note_missing_folders(root, folder, update);
  char folded[PATH_BUFFER_SIZE];
  for (const std::string &rel : rels) {
    const planned_change &change = planned[rel];
    const char *name = rel.c_str() + folder.size();
    uint32_t crc = change.crc;
    auto known = update->at.find(rel);
    if (known != update->at.end()) {
      undo_item &item = update->record.items[known->second];
      // A repair rewrites what the first run created; what was there first stays.
      if (item.kind == UNDO_CREATED && change.written)
        item = {UNDO_CREATED, rel, change.size, crc, "", {0, 0, 0}, item.marker};
      continue;
    }
    int present =
        entered == 0 && (!listed || (fold_name(name, folded) == 0 && names.count(folded)));
    int noted = present ? note_file(update, rel, name) : 1;
    if (noted < 0)
      return -1;
    if (noted == 0)
      continue;
    if (change.jar) {
      return refuse_found(BELOW_FILE_ABSENT, rel.c_str(), "Unable to keep in the undo record");
    } else if (change.written) {
      add_item(update, {UNDO_CREATED, rel, change.size, crc, "", {0, 0, 0}, 0}, NULL);
    }
  }
  return 0;
}

// Records every planned change that the record does not hold yet, folder by folder.
// @returns 0, or -1 (reason in last_error)
static int note_planned(const held_folder *root, record_update *update) {
  std::map<std::string, std::vector<std::string>> by_folder;
  for (const auto &place : planned) {
    size_t slash = place.first.rfind('/');
    by_folder[slash == std::string::npos ? "" : place.first.substr(0, slash + 1)].push_back(
        place.first);
  }
  int result = 0;
  for (auto folder = by_folder.begin(); result == 0 && folder != by_folder.end(); ++folder)
    result = note_folder(root, folder->first, folder->second, update);
  leave_folder(SLOT_JAR);
  if (result < 0)
    close_undo_archive(&update->archive);
  return result;
}

// Marks the version marker's item, wherever the release keeps it, with
// what the run writes there.
// @returns its path below the folder, or "" when the run writes none
static std::string mark_marker(record_update *update) {
  const char *folder = location_lookup("VERSION_SUBDIR");
  std::string rel = folder ? std::string(folder) + MARKER_NAME : "";
  auto known = update->at.find(rel);
  auto change = planned.find(rel);
  if (known == update->at.end() || change == planned.end() || !change->second.written)
    return "";
  update->record.items[known->second].marker = 1;
  update->record.marker_size = change->second.size;
  update->record.marker_crc = change->second.crc;
  return rel;
}

// Deletes the version marker `rel`, which the record covers, so that only
// the run's last write puts it back.
// @returns 0 if it is gone, -1 if not (reason in last_error)
static int delete_marker(const held_folder *root, const std::string &rel) {
  size_t slash = rel.rfind('/');
  std::string folder = rel.substr(0, slash + 1);
  int entered = enter_folder(SLOT_WRITES, root, folder.c_str(), 0);
  below_file deleted =
      entered == 0 ? delete_file_below(rel.c_str() + folder.size()) : BELOW_FILE_ABSENT;
  leave_folder(SLOT_WRITES);
  if (entered < 0)
    return -1;
  if (deleted == BELOW_FILE_OK || deleted == BELOW_FILE_ABSENT)
    return 0;
  return refuse_found(deleted, rel.c_str(), "Unable to delete");
}

int write_undo_record(const held_folder *root) {
  planned.clear();
  tell_planned_changes(root, note_change);
  record_update update;
  int noted = open_update(root, &update) == 0 && note_planned(root, &update) == 0;
  std::string marker = noted ? mark_marker(&update) : "";
  planned.clear();
  if (!noted || save_update(root, &update) < 0)
    return -1;
  return marker.empty() ? 0 : delete_marker(root, marker);
}

int write_recorded_file(const held_folder *root, const char *rel, const void *data, size_t size) {
  std::string path = rel;
  if (!undo_name_usable(path, 0)) {
    set_error("Unable to write file \"%s\": the name is not a path below the folder.", rel);
    return -1;
  }
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  record_update update;
  planned.clear();
  planned[path] = {1, (uint32_t)size, (uint32_t)crc32_z(0, (const unsigned char *)data, size), 0};
  int noted = open_update(root, &update) == 0 && note_planned(root, &update) == 0;
  planned.clear();
  if (!noted || save_update(root, &update) < 0)
    return -1;
  void *copy = malloc(size > 0 ? size : 1);
  kept_rights rights;
  own_file_rights(&rights);
  int written =
      copy && enter_folder(SLOT_JAR, root, folder.c_str(), 1) == 0 &&
      replace_jar_below(path.c_str() + folder.size(), memcpy(copy, data, size), size, &rights) == 0;
  free(copy);
  leave_folder(SLOT_JAR);
  if (written)
    return 0;
  set_error("Unable to write file \"%s\".%s", rel, take_system_error());
  return -1;
}
