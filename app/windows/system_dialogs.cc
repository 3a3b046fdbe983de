// system_dialogs.cc -- FLTK's printing and dialog functions, loaded from the system folder on call
//
// FLTK's printer driver calls winspool.drv (OpenPrinterA,
// DocumentPropertiesA, ClosePrinter) and its print and file dialogs call
// comdlg32.dll. winspool.drv is no KnownDLL: Windows would look for it
// beside the program first. comdlg32.dll is one, but loading it at start
// brings in common controls and visual styles before the program has
// restricted its DLL search (Wine then looks beside the program for them).
// The installer shows neither dialog, so the functions are defined here,
// and each call loads the system folder's DLL (core/system_library.h).

#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

#include "core/system_library.h"

// Declares a pointer type NAME##Function for a function of that signature
// and looks it up.
#define SYSTEM_FUNCTION(dll, name, result, ...)                                                    \
  typedef result(WINAPI *name##Function)(__VA_ARGS__);                                             \
  name##Function function = (name##Function)(void (*)(void))system_library_function(dll, #name)

extern "C" {

// FLTK calls these three by name: the program's own definitions take
// their place.

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  SYSTEM_FUNCTION(L"winspool.drv", OpenPrinterA, BOOL, LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA);
  return function ? function(pPrinterName, phPrinter, pDefault) : FALSE;
}

LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName,
                                PDEVMODEA pDevModeOutput, PDEVMODEA pDevModeInput, DWORD fMode) {
  SYSTEM_FUNCTION(L"winspool.drv", DocumentPropertiesA, LONG, HWND, HANDLE, LPSTR, PDEVMODEA,
                  PDEVMODEA, DWORD);
  // A negative result is the function's own failure value.
  return function ? function(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode)
                  : -1;
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  SYSTEM_FUNCTION(L"winspool.drv", ClosePrinter, BOOL, HANDLE);
  return function ? function(hPrinter) : FALSE;
}
}

// FLTK calls the dialog functions through their import slots, which are
// defined here (32-bit names carry the stdcall decoration).

static BOOL WINAPI get_open_file_name(LPOPENFILENAMEW dialog) {
  SYSTEM_FUNCTION(L"comdlg32.dll", GetOpenFileNameW, BOOL, LPOPENFILENAMEW);
  return function ? function(dialog) : FALSE;
}

static BOOL WINAPI get_save_file_name(LPOPENFILENAMEW dialog) {
  SYSTEM_FUNCTION(L"comdlg32.dll", GetSaveFileNameW, BOOL, LPOPENFILENAMEW);
  return function ? function(dialog) : FALSE;
}

static BOOL WINAPI print_dialog(LPPRINTDLGA dialog) {
  SYSTEM_FUNCTION(L"comdlg32.dll", PrintDlgA, BOOL, LPPRINTDLGA);
  return function ? function(dialog) : FALSE;
}

static DWORD WINAPI dialog_error(void) {
  SYSTEM_FUNCTION(L"comdlg32.dll", CommDlgExtendedError, DWORD, void);
  // CDERR_INITIALIZATION: the dialogs could not be set up.
  return function ? function() : CDERR_INITIALIZATION;
}

#ifdef _WIN64
#define IMPORT_SLOT(name, stdcall_name) "__imp_" name
#else
#define IMPORT_SLOT(name, stdcall_name) "__imp__" stdcall_name
#endif

extern "C" {
BOOL(WINAPI *get_open_file_name_import)
(LPOPENFILENAMEW) __asm__(IMPORT_SLOT("GetOpenFileNameW",
                                      "GetOpenFileNameW@4")) = get_open_file_name;
BOOL(WINAPI *get_save_file_name_import)
(LPOPENFILENAMEW) __asm__(IMPORT_SLOT("GetSaveFileNameW",
                                      "GetSaveFileNameW@4")) = get_save_file_name;
BOOL(WINAPI *print_dialog_import)
(LPPRINTDLGA) __asm__(IMPORT_SLOT("PrintDlgA", "PrintDlgA@4")) = print_dialog;
DWORD(WINAPI *dialog_error_import)
(void)__asm__(IMPORT_SLOT("CommDlgExtendedError", "CommDlgExtendedError@0")) = dialog_error;
}
