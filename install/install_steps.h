// install_steps.h -- run the install over the payload in slices of time

#ifndef PELLIXKIT_INSTALL_INSTALL_STEPS_H
#define PELLIXKIT_INSTALL_INSTALL_STEPS_H

struct held_folder;

// Handles payload entries in table order as install_entry does, from
// state.install_index on, below `root` (the held Arduino folder), until about `seconds` of wall
// time are used (always at least one entry, or the write of waiting jar members), the payload ends,
// or an entry fails. Set state.install_index to 0 to start a run; afterwards it is the next entry
// to handle, or the entry that failed. The caller holds the folder (hold_arduino_folder, as the
// folder the release check accepted) from before the first entry until after the run: every write
// of the run goes through that handle, and the folders below it that the
// run opened are let go when the run ends. A run that writes then checks every place it will write
// under, the room it needs and the files other programs hold (check_write_paths): when it refuses,
// it fails at entry 0 with nothing written, and state.refusal says why (REFUSAL_NONE for a run
// that failed at an entry).
//
// Class entries for the same jar that follow one another (entries passed
// over in between do not count) are written with one rewrite of the jar
// (jar_batch), before any later entry changes the folder and before the
// run completes, so the version marker is still written last. A jar whose
// rewrite fails stays as it was: the run then stops at the first entry of
// the batch, with that entry's message. A rewrite is never split, but one
// that comes due after the slice's first entry waits for the next slice,
// so a slice lasts at most about `seconds` or one rewrite and one entry.
//
// Each entry's bytes are unpacked (payload_wait) before it is handled and
// let go once it and any jar batch holding it are written; a run that
// writes refuses a payload that does not match its checksum
// (payload_check) before its first write, and one found damaged as it is
// unpacked stops the run at that entry. A run whose watcher only
// checks keeps every entry's bytes told to it: its caller lets go of them
// (payload_release) once it is done with them.
//
// The files written may be closed on other threads (file_closer.h): the
// version marker, the table's last entry, is written, and the run reports
// its end, only once every close has returned; a close that failed stops
// the run at its entry, with its message.
// @returns 1 when every entry has been handled and written, 0 when entries
// or waiting jar members remain, -1 when an entry failed (reason in
// last_error)
int install_steps(const held_folder *root, double seconds);

#endif
