// install_events.h -- every change an install makes to a folder, told to whoever watches
//
// The places that write a file, put a member into a jar or delete a file
// tell state.install_watcher before and after the change. A program logs the
// changes from there, or checks a folder against them without changing it.

#ifndef PELLIXKIT_INSTALL_INSTALL_EVENTS_H
#define PELLIXKIT_INSTALL_INSTALL_EVENTS_H

#include <stdint.h>

enum InstallChangeKind {
  INSTALL_WRITE_FILE,      // folder + name holds the bytes
  INSTALL_PUT_MEMBER,      // the jar folder holds member name with the bytes (before the change)
  INSTALL_MEMBER_REPLACED, // the same, made, over a member of that name
  INSTALL_MEMBER_ADDED,    // the same, made, as a new member
  INSTALL_DELETE_FILE,     // folder + name is gone
};

struct InstallChange {
  InstallChangeKind kind;
  const char *root;          // the folder installed into, ending with "/"
  const char *folder;        // below root: the file's folder ("" or ending with "/"), or the jar
  const char *name;          // the file's path below folder, or the member's name
  const unsigned char *data; // the bytes the file or member holds, null for a deletion
  uint32_t size;             // the number of those bytes, 0 for a deletion
  uint32_t crc;              // their CRC-32 (payload_crc), 0 for a deletion
};

struct InstallWatcher {
  int check_only;                                 // 1: changes are told and never made
  void (*on_change)(const InstallChange *change); // told after each change, or in its place
  void (*on_room)(void); // told once a run's check has worked out state.install_needed and
                         // state.install_available, before the first write; or null
};

// Tells the watcher of a change about to be made with the bytes of payload
// entry `index` (-1 for none), when it only checks.
// @returns 1 if the watcher only checks: the caller skips the change and
// counts it as done; 0 if the caller goes on and makes it
int install_change_planned(InstallChangeKind kind, const char *root, const char *folder,
                           const char *name, int index);

// Tells the watcher, if any, of a change made with the bytes of payload
// entry `index` (-1 for none).
void install_change_made(InstallChangeKind kind, const char *root, const char *folder,
                         const char *name, int index);

#endif
