// folder_below.h -- reach folders and files below the Arduino folder without following links
//
// An installer run with administrator rights must not be steered out of
// the Arduino folder by whoever can write into it. Each folder below the
// root is opened one name at a time, refusing a symbolic link, junction or
// other reparse point, and held open; files are created, opened and
// deleted through that folder, so a link put in place after the check is
// not followed either. The root itself may be a link: a user may keep
// Arduino elsewhere. It is opened by its path once, when a run takes it
// (hold_arduino_folder), and what travels from there is the held folder,
// never its path: every folder below is reached from its handle until it
// is let go, so renaming the Arduino folder and putting a link in its
// place sends no write elsewhere. A file with more than one hard link is
// not written into, since that would change the file known by its other
// names; a jar with other names is rewritten as a new file put at its
// name, and deleting a name leaves the others as they are. Anything but a
// plain file (a FIFO, device or socket) is never opened for writing.

#ifndef PELLIXKIT_INSTALL_FOLDER_BELOW_H
#define PELLIXKIT_INSTALL_FOLDER_BELOW_H

#include <stddef.h>
#include <stdint.h>

#include "core/installer_state.h"

// The folders that can be open at one time.
enum below_slot {
  SLOT_WRITES, // the folder that files are written into or deleted from
  SLOT_JAR,    // the folder of the jar being changed, until it is written
  SLOT_READS,  // the folder of a file the release check or --verify reads
  SLOT_COUNT,
};

// What an operation found at the file's name.
enum below_file {
  BELOW_FILE_OK,      // a plain file with one name: done
  BELOW_FILE_ABSENT,  // nothing of that name
  BELOW_FILE_LINK,    // a link: left alone
  BELOW_FILE_SHARED,  // a file with other hard links: left alone
  BELOW_FILE_SPECIAL, // a FIFO, device or socket: left alone
  BELOW_FILE_IN_USE,  // Windows: held by another program that lets nobody replace or delete it
  BELOW_FILE_TOO_BIG, // a jar larger than MAX_JAR_BYTES: left unread
  BELOW_FILE_FAILED,  // something else, or the system refused
};

// The largest jar the installer reads: about 25 times the largest Arduino
// jar (lib/pde.jar of 1.0.6, 2.6 MB), and so a bound on the memory a run
// spends on a jar, which it holds two or three times while it rewrites it.
enum { MAX_JAR_BYTES = 64 << 20 };

// The Arduino folder as a run holds it, handed to every function that
// reaches below it in place of its path: each folder and file below is
// reached from `handle`, and `name` only says in messages which folder it
// is.
struct held_folder {
  intptr_t handle; // the open folder: a descriptor, or a HANDLE on Windows; -1 when none
  char name[PATH_BUFFER_SIZE]; // its path as it was chosen, ending with "/"
};

// Opens the Arduino folder `path` (ending with "/") into *folder, following
// a link once, here: from then on it is reached only through *folder, never
// by its path again, until release_arduino_folder. When `checked` is
// given, the folder opened must be the one it identifies, so a folder
// replaced since it was checked is refused.
// @returns 0 if held, -1 if not (reason in last_error; *folder holds nothing)
int hold_arduino_folder(const char *path, const folder_identity *checked, held_folder *folder);

// Finds the identity of the held folder `folder`: the folder the run reads
// and writes through it.
// @returns 0 with it in *id, -1 if unknown
int held_folder_identity(const held_folder *folder, folder_identity *id);

// @returns the identity that the release check recorded for `root`
// (state.checked_identity), or null when the check accepted another folder
const folder_identity *checked_identity_for(const char *root);

// Closes every slot and lets the held folder go (*folder then holds
// nothing); a folder that holds nothing is left as it is.
void release_arduino_folder(held_folder *folder);

// Opens root + folder in `slot`, closing what the slot held; folder is ""
// or ends with "/". Each name of folder is opened in turn from the held
// root without following a link, and created first when missing and
// `create`. The folder that the slot holds is reused, and a deeper one is
// reached from it.
// @returns 0 if open; 1 if a folder is missing and not `create` (the slot
// then holds the folders above it, for the next call, and last_error is
// kept); -1 if not open (reason in last_error: a folder that could not be
// created or opened, or the link met; the slot then holds nothing)
int enter_folder(below_slot slot, const held_folder *root, const char *folder, int create);

// Closes what `slot` holds; the next enter_folder walks from the held root again.
void leave_folder(below_slot slot);

// Opens the file `name` of the folder entered in SLOT_WRITES for writing,
// creating it, or emptying it when it is a plain file with one name. The
// open never waits: a FIFO without a reader is found as such.
// @returns BELOW_FILE_OK with the open file in *file (a descriptor, or a
// HANDLE on Windows), or what was found instead (BELOW_FILE_FAILED when it
// could not be opened)
below_file open_file_for_writing(const char *name, intptr_t *file);

// Deletes the file `name` of the folder entered in SLOT_WRITES, a plain
// file, with other hard links too: deleting one name leaves the file's
// content at its others.
// @returns BELOW_FILE_OK if it was deleted, else what was found instead
// (BELOW_FILE_FAILED when it could not be deleted)
below_file delete_file_below(const char *name);

// Reads the start of the file `name` of the folder entered in `slot` into
// `buffer` (`size` bytes with the terminator, so at most size - 1), opened
// as open_file_for_reading opens it.
// @returns BELOW_FILE_OK if read, else what was found instead
below_file read_file_below(below_slot slot, const char *name, char *buffer, size_t size);

// Opens the file `name` of the folder entered in `slot` for reading, as a C
// runtime descriptor: only a plain file (other names are no harm to a
// reader), never through a link, without waiting (a FIFO, device or socket
// at the name is never opened, and opening it would not block) and never
// as a controlling terminal; on Windows shared for reading, writing and
// deleting, so that no reader or writer is in its way.
// @returns BELOW_FILE_OK with the descriptor in *fd and the file's size in
// *size, else what was found (BELOW_FILE_IN_USE for a file another
// program holds without read sharing)
below_file open_file_for_reading(below_slot slot, const char *name, int *fd, uint64_t *size);

// Enters `folder` ("" or ending with "/") below the held folder `root` in
// SLOT_READS, without creating it or following a link.
// @returns BELOW_FILE_OK once entered; BELOW_FILE_ABSENT when a folder of
// it is missing; BELOW_FILE_LINK for a link on the way, else
// BELOW_FILE_FAILED (either with the reason in last_error)
below_file enter_folder_for_reading(const held_folder *root, const char *folder);

// Opens the file `rel` ("/" between names) below the held folder `root`
// for reading, as open_file_for_reading does, its folders walked in
// SLOT_READS one name at a time from the held handle, no link followed.
// @returns BELOW_FILE_OK with the descriptor in *fd and its size in *size;
// BELOW_FILE_ABSENT when it or a folder on its way is missing; else what
// was found (BELOW_FILE_LINK also for a link on the way), with the
// refusal in last_error
below_file open_below_for_reading(const held_folder *root, const char *rel, int *fd,
                                  uint64_t *size);

// Looks at `name` in the folder entered in SLOT_WRITES, not following a
// link, as a run that replaces or deletes it would open it: on Windows
// with delete access and full sharing, which a program holding the file
// without delete sharing refuses. When `wait`, such a hold is waited for
// about 10 seconds, as a passing one ends.
// @returns BELOW_FILE_OK for a plain file with one name, with its size in
// *size (also for BELOW_FILE_SHARED, one with more); BELOW_FILE_IN_USE when another program holds
// it so; else what is there (BELOW_FILE_FAILED for a folder or when it cannot be looked at)
below_file file_kind_below(const char *name, uint64_t *size, int wait);

// Calls `each` with every name in the folder entered in `slot`, as
// fold_name folds them (on Windows each file's short name too), so that a
// name the folder does not hold needs no look of its own.
// @returns 0 once every name was given, -1 if the folder could not be read
int list_entered_folder(below_slot slot, void (*each)(const char *folded, void *context),
                        void *context);

// Puts `name` into `folded` (PATH_BUFFER_SIZE bytes) as list_entered_folder
// gives names: as it is, or on Windows, where names that differ only in
// case name one file, in capitals.
// @returns 0, or -1 if it could not be folded
int fold_name(const char *name, char *folded);

// What the volume of a held folder tells of its room.
struct volume_room {
  uint64_t available; // the bytes the user may still use there (quotas and reserved blocks counted)
  uint64_t unit;      // the allocation unit
  uint64_t folder;    // what a new folder takes: the held folder's own allocation, at most a unit
};

// Asks the volume of the held folder `root` for its room.
// @returns 0 with it in *room, -1 if the system does not tell
int held_folder_space(const held_folder *root, volume_room *room);

// What a rewritten file keeps of the one it replaces: nothing that would
// pass on rights the install itself does not give.
struct kept_rights {
  unsigned mode;  // POSIX: the permission bits, never set-user-ID, set-group-ID or sticky;
                  // Windows: the read-only, hidden and system attributes
  uint32_t owner; // POSIX: the user who owns it
  uint32_t group; // POSIX: its group
};

// Puts into *rights what a new file of the program's own (the undo record)
// gets: on POSIX read and write for its owner, the process's user, and
// read for everybody else, as the folder's files are; on Windows no
// attribute.
void own_file_rights(kept_rights *rights);

// Deletes the folder `name` of the folder entered in SLOT_WRITES when it
// is an empty folder, never through a link (a link at the name is not
// removed either). On Windows no slot may hold it or a folder below.
// @returns BELOW_FILE_OK if deleted, BELOW_FILE_ABSENT if nothing has that
// name, BELOW_FILE_LINK for a link, BELOW_FILE_FAILED for a folder that is
// not empty or could not be deleted, or for a file
below_file delete_empty_folder_below(const char *name);

// Reads the whole jar `name` of the folder entered in SLOT_JAR, opened
// without following a link and without waiting, once it is known to be a
// plain file with one name of at most MAX_JAR_BYTES.
// @returns BELOW_FILE_OK with its bytes in *data (free with free()), their
// number in *size and what its rewrite keeps in *rights; else what was
// found instead (BELOW_FILE_TOO_BIG for a larger one, BELOW_FILE_FAILED
// when it could not be read)
below_file read_jar_below(const char *name, void **data, size_t *size, kept_rights *rights);

// Writes `size` bytes of `data` into a new file created exclusively under
// a random name of our own (temporary_name) in the folder entered in
// SLOT_JAR, and renames it over `name` in that folder: the jar is then
// either as before or holds every byte. The new file gets `rights`: on
// POSIX its permission bits without group or other write that the
// process's file creation mask takes away, and the old owner and group
// where the process may give them (as root), set before the rename so that
// the new jar changes nobody's rights; on Windows the attributes, and no
// access list but the folder's inherited one. Leftovers of a run killed
// while it rewrote `name` are removed first (remove_leftovers).
// @returns 0 if `name` now holds the bytes, -1 if not (the new file is gone)
int replace_jar_below(const char *name, const void *data, size_t size, const kept_rights *rights);

// The characters temporary_name adds to a name: ".pellixkit-new-" and 16
// hexadecimal digits.
enum { TEMPORARY_SUFFIX_LENGTH = 31 };

// Puts into `temp` (`size` bytes) a name for the new file that will
// replace `name`: `name`, ".pellixkit-new-" and 16 random hexadecimal
// digits, drawn from the system's random source, so that nobody can make
// it first.
// @returns 0, or -1 if no random digits could be drawn or it does not fit
int temporary_name(const char *name, char *temp, size_t size);

// @returns 1 if `candidate` is a name temporary_name makes for `name`, else 0
// (on Windows, where list_entered_folder folds names, both are compared folded)
int is_temporary_name(const char *candidate, const char *name);

// Draws `size` random bytes from the system (getrandom, or RtlGenRandom of
// the system folder's advapi32). Each platform half has its own.
// @returns 0, or -1 if the system gave none
int random_bytes(void *bytes, size_t size);

// Removes from the folder entered in `slot` every plain file whose name
// temporary_name makes for `name`: what a run killed while it replaced
// `name` left. Only such names, reached through the held folder without
// following a link, are removed.
void remove_leftovers(below_slot slot, const char *name);

#ifdef _WIN32
// Opens the file `name` at the top of the held folder `root`, relative to
// its handle and never through a reparse point, for writing and deleting,
// shared for reading, writing and deleting (a lock file others open too);
// a missing file is created with the security descriptor `security` (a
// SECURITY_DESCRIPTOR; null: the folder's inherited entries).
// @returns 0 with what is at the name in *kind, and the open file (a
// HANDLE) in *file when that is BELOW_FILE_OK, a plain file with one name
// (else nothing stays open; BELOW_FILE_FAILED for a folder); -1 when
// nothing could be opened or created there (the system's error code in
// GetLastError: ERROR_DELETE_PENDING for a file being deleted)
int open_file_in_root(const held_folder *root, const char *name, void *security, below_file *kind,
                      intptr_t *file);

// Opens `name` (one name, no separator) in the open folder `folder` (a
// HANDLE), relative to its handle, with NtCreateFile's `disposition` and
// `options`; a reparse point at the name is opened as itself when
// `as_itself`, else as the system resolves it.
// @returns the handle, or -1 with the system's error code in GetLastError
intptr_t open_name_in(intptr_t folder, const char *name, unsigned long access,
                      unsigned long sharing, unsigned long disposition, unsigned long options,
                      int as_itself);
#endif

// The folders below the root that a slot can hold at once: each takes at
// least two characters of a path ("a/").
enum { MAX_HELD_FOLDERS = PATH_BUFFER_SIZE / 2 };

// For the platform halves: the folder entered in `slot`, the deepest one
// held, or the held root; -1 when none.
intptr_t slot_folder(below_slot slot);

// One folder of a path, as the platform halves open them in turn.
struct folder_step {
  char name[PATH_BUFFER_SIZE]; // its own name
  char path[PATH_BUFFER_SIZE]; // its full path, ending with "/"
  char rel[PATH_BUFFER_SIZE];  // its path below the root, without the "/"
};

// Opens the folder of `step` in the open folder `parent` without following
// a link, creating it first when it is missing and `create`. Each platform
// half has its own.
// @returns 0 with it in *folder; 1 if it is missing and not `create`; -1
// if it cannot be opened (reason in last_error: the link met, or what failed)
int open_folder_step(intptr_t parent, const folder_step *step, int create, intptr_t *folder);

// Deletes the file `name` of the folder entered in `slot` when it is a
// plain file (with other hard links too, when `shared_ok`: deleting one
// name leaves the file's content at its others). Each platform half has
// its own.
// @returns BELOW_FILE_OK if deleted, else what was found instead
below_file delete_plain_file(below_slot slot, const char *name, int shared_ok);

// Closes the open folder `folder` (a platform half's own).
void close_folder(intptr_t folder);

// Takes the next folder of `path` (ending with "/" after its folders; the
// root is its first root_len characters) after its first *done characters,
// passing over empty names and ".", and moves *done past it.
// @returns 1 with it in *step, 0 when no folder is left, -1 for ".."
// (reason in last_error)
int next_folder_step(const char *path, size_t *done, size_t root_len, folder_step *step);

// Sets last_error to say that `rel` (below the Arduino folder) is a link
// the installer does not follow.
// @returns -1
int refuse_link(const char *rel);

// Puts root + folder into `path`, a buffer of PATH_BUFFER_SIZE bytes.
// @returns 0, or -1 if it does not fit (reason in last_error)
int folder_path(char *path, const char *root, const char *folder);

// Sets last_error to say that `rel` has other hard links and is left alone.
// @returns -1
int refuse_shared(const char *rel);

// Sets last_error to say that `rel` is a FIFO, device or socket, which the
// installer does not write into.
// @returns -1
int refuse_special(const char *rel);

// Sets last_error to say that the Arduino folder `root` is not the one
// that was checked.
// @returns -1
int folder_replaced(const char *root);

// Sets last_error to say that the jar `rel` is larger than MAX_JAR_BYTES.
// @returns -1
int refuse_too_big(const char *rel);

// Sets last_error to the refusal that `kind` (found at `rel`) stands for:
// a link, other hard links, a FIFO, device or socket, a jar too large, a
// file another program holds, or else `otherwise`
// followed by the quoted name and a full stop.
// @returns -1
int refuse_found(below_file kind, const char *rel, const char *otherwise);

#endif
