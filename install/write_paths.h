// write_paths.h -- before a run writes anything: can it reach every place it will write under?

#ifndef PELLIXKIT_INSTALL_WRITE_PATHS_H
#define PELLIXKIT_INSTALL_WRITE_PATHS_H

struct held_folder;

// Routes every payload entry for the detected release below `root` (the
// held Arduino folder) without changing anything, and checks
// each place the run would write under, walking to it as the run does
// (folder_below.h): every folder a file goes into or is deleted from must
// be reachable without a link (its deepest existing part a folder), no
// file there may be a link, have other hard links, or be a FIFO, device,
// socket or folder, every jar must open as the run opens it, and the
// system must read every such path in the program's encoding. Routing stops at the first entry it
// refuses: the run stops there itself, with that entry's own message.
// @returns 0 if every place is reachable, -1 if not (reason in last_error,
// naming the path)
int check_write_paths(const held_folder *root);

#endif
