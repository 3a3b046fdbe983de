// uninstall.h -- put an Arduino folder back as it was before Pellixkit, in slices of time
//
// Shaped like the install loop (install_steps.h), so that a window can
// stay live: uninstall_begin reads the folder's undo record (undo_record.h)
// and makes every check before the first change; uninstall_steps then does
// a slice of the work at a time and says how far it got. Files the
// installs created and that still hold what was written are removed, a
// changed one is kept and listed (uninstall_kept), a missing one is no
// error; every file replaced or deleted and every jar gets its original
// bytes back; folders the installs created go when empty. The version
// marker and then the record go last, so that an uninstall cut short is
// finished by the next one, and until then the folder counts as
// installed. Nothing is written outside the held folder: every name is
// reached one at a time from its handle without following a link.

#ifndef PELLIXKIT_INSTALL_UNINSTALL_H
#define PELLIXKIT_INSTALL_UNINSTALL_H

struct held_folder;

// Why an uninstall was refused before its first change.
enum uninstall_refusal {
  UNINSTALL_NOT_REFUSED, // it was not
  UNINSTALL_NO_RECORD,   // no undo record, or one that is not whole, or names outside the folder
  UNINSTALL_UNREACHABLE, // a place it changes cannot be reached: a link, a FIFO, a folder at a name
  UNINSTALL_NO_SPACE,    // the folder's volume has too little room for the originals
  UNINSTALL_IN_USE,      // another program holds a file it restores or removes
};

// Reads the undo record of the held folder `root` and checks what the
// uninstall changes as an install's check does: every folder on the way
// reached without a link, every file it restores or removes a plain file
// (or absent), held by no other program (on Windows; a passing hold is
// waited for), and room on the volume for the originals it writes back
// (state.install_needed against state.install_available). The caller
// holds `root` (hold_arduino_folder) and its lock (lock_arduino_folder)
// from before this call until after uninstall_end. A refused uninstall
// has changed nothing.
// @returns 0 if the uninstall can start; -1 if refused, with the kind in
// *refusal and the reason, naming the place, in last_error
int uninstall_begin(const held_folder *root, uninstall_refusal *refusal);

// Does the uninstall's work, after a successful uninstall_begin, for about
// `seconds` of wall time (at least one change) or until it is done or a
// change fails. Running another uninstall after a failure (or a kill)
// finishes the work: the record stays until the last change.
// @returns 1 when the folder is back and the marker and the record are
// gone, 0 when work remains, -1 when a change failed (reason in
// last_error, naming the file)
int uninstall_steps(const held_folder *root, double seconds);

// @returns the changes done so far, from 0 to uninstall_total()
int uninstall_done(void);

// @returns the changes the uninstall makes in all, known after uninstall_begin
int uninstall_total(void);

// @returns the path below the folder ("/" between names) of the file or
// folder handled last, for a progress line; "" before the first
const char *uninstall_current(void);

// @returns the number of files kept because they changed since the
// install wrote them (and of created folders kept because they are not
// empty), as far as the uninstall got
int uninstall_kept_count(void);

// @returns kept file or folder `index` (0 to uninstall_kept_count() - 1),
// its path below the folder, "/" between names, a folder's ending with "/"
const char *uninstall_kept(int index);

// Leaves the created file `rel` (below the folder, "/" between names) to
// the caller in this process's uninstalls: it is neither looked at nor
// removed. For the uninstaller program, which runs from its file while the
// uninstall lasts and deletes it afterwards.
void uninstall_spare(const char *rel);

// Frees what uninstall_begin read and lets go of the folders below `root`
// that the uninstall opened; uninstall_kept's names stay until the next
// uninstall_begin.
void uninstall_end(void);

#endif
