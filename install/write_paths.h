// write_paths.h -- before a run writes anything: can it reach every place it will write under,
// is there room for it, and does another program hold a file it changes?

#ifndef PELLIXKIT_INSTALL_WRITE_PATHS_H
#define PELLIXKIT_INSTALL_WRITE_PATHS_H

struct held_folder;
struct InstallChange;

// Routes every payload entry for the detected release below `root` (the
// held Arduino folder) without changing anything, and checks
// each place the run would write under, walking to it as the run does
// (folder_below.h): every folder a file goes into or is deleted from must
// be reachable without a link (its deepest existing part a folder), no
// file there may be a link, have other hard links, or be a FIFO, device,
// socket or folder, every jar must open as the run opens it, and the
// system must read every such path in the program's encoding. Routing stops at the first entry it
// refuses: the run stops there itself, with that entry's own message.
// Every file the run replaces or deletes, and every jar, must be free of
// other programs (on Windows: none holds it without delete sharing; a
// passing hold is waited for), and the volume must have room for what the
// run adds (state.install_needed, against state.install_available). The
// messages end with what the user does next: state.again_advice.
// @returns 0 if the run can go, -1 if not (reason in last_error naming
// the path, and in state.refusal)
int check_write_paths(const held_folder *root);

// Routes every payload entry for the detected release below `root` as
// check_write_paths does, telling `on_change` of each change the run
// would make in its place, up to the first entry that routing refuses.
void tell_planned_changes(const held_folder *root, void (*on_change)(const InstallChange *change));

// The room an install into `root` needs and has, as check_write_paths
// works it out, into state.install_needed and state.install_available,
// without refusing or waiting for anything.
// @returns 0, or -1 if the volume does not tell its free space
int measure_install_space(const held_folder *root);

#endif
