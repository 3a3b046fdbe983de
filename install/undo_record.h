// undo_record.h -- what an install changes, kept in the Arduino folder before it changes it
//
// One zip archive at the top of the Arduino folder, pellixkit-undo.zip
// (where other installers keep theirs), made with libzip: a list of
// every change (its member "record.txt") and the original bytes of every
// file replaced or deleted and of every jar changed. The install writes
// it, as a new file renamed over the old record and flushed to the disk,
// before its first change, covering every change the run is about to
// make, so a kill at any point leaves a record that covers every change
// made. A repair keeps what the first record holds: a file it lists is
// never recorded again, so a patched state never counts as original.

#ifndef PELLIXKIT_INSTALL_UNDO_RECORD_H
#define PELLIXKIT_INSTALL_UNDO_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "install/folder_below.h"

struct zip;
struct zip_source;

// The record's folder below the Arduino folder ("": the folder itself) and its name there.
#define UNDO_RECORD_FOLDER ""
#define UNDO_RECORD_NAME "pellixkit-undo.zip"

// Adds to the record of the held folder `root`, after a completed install
// run, the file `rel` (below the folder, "/" between names, its folders
// created as needed) as a file the install created with `size` bytes of
// `data`, flushes the record to the disk, and only then writes the file
// through the held folder as a new file renamed over its name: an
// uninstall then removes it while it holds those bytes. A file at `rel`
// that the record does not know yet is kept in it as an original first,
// and so is put back by the uninstall. For files beyond the payload, such
// as the uninstaller program.
// @returns 0 if recorded and written, -1 if not (reason in last_error)
int write_recorded_file(const held_folder *root, const char *rel, const void *data, size_t size);

// What one line of the record says of a place below the folder.
enum undo_kind {
  UNDO_CREATED,  // a file the installs created
  UNDO_ORIGINAL, // a file that was there before: its bytes are a member of the record
  UNDO_FOLDER,   // a folder the installs created
};

struct undo_item {
  undo_kind kind;     // what the place is
  std::string rel;    // its path below the folder, "/" between names; a folder's ends with "/"
  uint64_t size;      // UNDO_CREATED: the bytes written; UNDO_ORIGINAL: the original's bytes
  uint32_t crc;       // UNDO_CREATED: the CRC-32 of the bytes written
  std::string member; // UNDO_ORIGINAL: the record's member that holds the original bytes
  kept_rights rights; // UNDO_ORIGINAL: what the original had besides its bytes
  int marker;         // 1 for the version marker, which an uninstall handles last
};

struct undo_record {
  std::vector<undo_item> items; // in the order they were recorded, each place once
  uint64_t marker_size;         // the bytes the installs write into the version marker
  uint32_t marker_crc; // their CRC-32; an install has completed while the marker holds them
};

// The record's archive, read into memory.
struct undo_archive {
  struct zip *archive;       // open on the record's bytes, or null
  struct zip_source *source; // those bytes, kept for the rewritten archive, or null
};

// Frees what *archive holds, written or not; it then holds nothing.
void close_undo_archive(undo_archive *archive);

// Reads the record of the held folder `root` (reached from its handle in
// SLOT_JAR, no link followed) and checks it is whole: the archive, its
// list to the end line, every original's member of its size, and every
// name a path below the folder (no "..", no root, no drive, no "\\").
// @returns 1 with it in *record and its archive in *archive
// (close_undo_archive); 0 when the folder holds no record; -1 when it is
// not whole or cannot be read, or is a link or no plain file (reason in
// last_error)
int read_undo_record(const held_folder *root, undo_record *record, undo_archive *archive);

// Before an install run's first change: adds to the record of `root`
// every place the run is about to change that the record does not hold
// yet, as the folder has it now (each file's bytes there, or that it is
// missing, and the folders the run creates), writes the record as a new
// file renamed over the old one, on the disk before this returns, then
// deletes the version marker: the run writes it last, so that the marker
// holding what the record says it gets tells a completed install from a
// killed one.
// @returns 0 if the record covers the run, -1 if not (reason in last_error)
int write_undo_record(const held_folder *root);

// @returns 1 if `rel` is a path the record may name: below the folder,
// names between single "/", none empty, ".", ".." or holding "\\", ":" or
// a control character; a folder's (`folder`) ending with "/", a file's not
int undo_name_usable(const std::string &rel, int folder);

#endif
