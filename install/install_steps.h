// install_steps.h -- run the install over the payload in slices of time

#ifndef PELLIXKIT_INSTALL_INSTALL_STEPS_H
#define PELLIXKIT_INSTALL_INSTALL_STEPS_H

// Handles payload entries in table order with install_entry, from
// state.install_index on, below `root` (the Arduino folder, ending with
// "/"), until about `seconds` of wall time are used (always at least one
// entry), the payload ends, or an entry fails. Set state.install_index to
// 0 to start a run; afterwards it is the next entry to handle, or the
// entry that failed.
// @returns 1 when every entry has been handled, 0 when entries remain, -1
// when an entry failed (reason in last_error)
int install_steps(const char *root, double seconds);

#endif
