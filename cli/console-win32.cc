// console-win32.cc -- the console reads output in the active code page
//
// The command line and every path come in the active code page (UTF-8 as
// the manifest asks), while a console starts in the OEM code page, which
// would show any name beyond ASCII as other characters. Redirected output
// goes to its file byte for byte either way.

#include "cli/console.h"

#include <windows.h>

void console_start(void) {
  SetConsoleOutputCP(GetACP());
}
