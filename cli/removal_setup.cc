// removal_setup.cc -- after an install: the uninstaller into the Arduino folder and its Apps &
// features entry

#include "cli/removal_setup.h"

#include <stdint.h>
#include <stdio.h>

#include "cli/uninstaller_program.h"
#include "core/installer_state.h"
#include "install/apps_entry.h"
#include "install/last_error.h"
#include "install/undo_record.h"
#include "install/version_marker.h"
#include "payload/payload.h"

// @returns the bytes of the uninstaller the installer carries
static size_t uninstaller_size(void) {
  // Both symbols bound one embedded block of single-byte elements, so their distance is its size
  // in bytes.
  return (size_t)(uninstaller_program_end - uninstaller_program);
}

void count_removal_room(void) {
  // Tests the same condition as set_up_removal, so room is counted only where the uninstaller will
  // be written.
  state.removal_room = apps_entries_available() ? uninstaller_size() : 0;
}

removal_setup set_up_removal(const held_folder *root) {
  if (!apps_entries_available())
    return REMOVAL_UNAVAILABLE;
  size_t size = uninstaller_size();
  // The program goes in before the entry, so a failed write returns without registering an
  // uninstaller that is not there.
  if (write_recorded_file(root, UNINSTALLER_NAME, uninstaller_program, size) != 0)
    return REMOVAL_FAILED;
  // Summed in 64 bits, starting from the uninstaller: 50 bytes plus entries of 100 and 200 give
  // 350.
  uint64_t bytes = size;
  for (int i = 0; i < payload.count; i++)
    bytes += payload.sizes[i];
  // If this fails, the uninstaller just written stays in the folder.
  return write_apps_entry(state.arduino_dir, bytes) == 0 ? REMOVAL_REGISTERED : REMOVAL_FAILED;
}

const char *removal_setup_text(removal_setup result) {
  static char text[700];
  switch (result) {
  case REMOVAL_REGISTERED:
    return "Pellixkit " PELLIXKIT_VERSION
           " can also be removed from this folder in Apps & features (Settings).";
  case REMOVAL_UNAVAILABLE:
    return NULL;
  case REMOVAL_FAILED:
    break;
  }
  // Reads last_error now, so call this before anything else can replace the reason; a text over
  // 699 bytes is cut.
  snprintf(text, sizeof text,
           "Pellixkit is installed, but Apps & features cannot remove it: %s\nIt can be removed "
           "with pellixkit-install --uninstall.",
           get_last_error());
  return text;
}
