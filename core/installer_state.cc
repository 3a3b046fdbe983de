// installer_state.cc -- the single installer state instance

#include "core/installer_state.h"

InstallerState state;
