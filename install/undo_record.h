// undo_record.h -- what an install changes, kept in the Arduino folder before it changes it
//
// One zip archive, lib/pellixkit-undo.zip, made with libzip: a list of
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

struct held_folder;

// The record's folder below the Arduino folder and its name there.
#define UNDO_RECORD_FOLDER "lib/"
#define UNDO_RECORD_NAME "pellixkit-undo.zip"

// Adds to the record of the held folder `root`, after a completed install
// run, the file `rel` (below the folder, "/" between names, its folders
// created as needed) as a file the install created with `size` bytes of
// `data`, flushes the record to the disk, and only then writes the file
// through the held folder as the install writes a payload file: an
// uninstall then removes it while it holds those bytes. A file at `rel`
// that the record does not know yet is kept in it as an original first,
// and so is put back by the uninstall. For files beyond the payload, such
// as the uninstaller program.
// @returns 0 if recorded and written, -1 if not (reason in last_error)
int write_recorded_file(const held_folder *root, const char *rel, const void *data, size_t size);

#endif
