// install_steps.cc -- install payload entries until a slice of time is used

#include "install/install_steps.h"

#include <chrono>

#include "core/installer_state.h"
#include "install/routing.h"
#include "payload/payload.h"

int install_steps(const char *root, double seconds) {
  typedef std::chrono::steady_clock clock;
  const clock::time_point end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  while (state.install_index < payload.count) {
    if (install_entry(root, state.install_index) < 0)
      return -1;
    state.install_index++;
    if (clock::now() >= end)
      break;
  }
  return state.install_index >= payload.count ? 1 : 0;
}
