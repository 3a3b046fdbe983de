// installer_state.cc -- the single installer state instance

#include "app/installer_state.h"

InstallerState state;
