// no_payload.cc -- the uninstaller carries no payload: an empty table for the engine's units that
// name one (the uninstall reads only the folder's undo record)

#include "payload/payload.h"

PayloadTable payload = {};
