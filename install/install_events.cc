// install_events.cc -- every change an install makes to a folder, told to whoever watches

#include "install/install_events.h"

#include "core/installer_state.h"
#include "payload/payload.h"

static void tell(InstallChangeKind kind, const char *root, const char *folder, const char *name,
                 int index) {
  InstallChange change = {kind, root, folder, name, nullptr, 0, 0};
  if (index >= 0) {
    change.data = payload.data[index];
    change.size = payload.sizes[index];
    change.crc = payload_crc(index);
  }
  state.install_watcher->on_change(&change);
}

int install_change_planned(InstallChangeKind kind, const char *root, const char *folder,
                           const char *name, int index) {
  if (!state.install_watcher || !state.install_watcher->check_only)
    return 0;
  tell(kind, root, folder, name, index);
  return 1;
}

void install_change_made(InstallChangeKind kind, const char *root, const char *folder,
                         const char *name, int index) {
  if (state.install_watcher && !state.install_watcher->check_only)
    tell(kind, root, folder, name, index);
}
