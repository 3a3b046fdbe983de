// print_spooler.cc -- FLTK's three print spooler functions, answered by the system's winspool.drv
// on call
//
// FLTK's printer driver calls OpenPrinterA, DocumentPropertiesA and
// ClosePrinter, the only reason the programs would import winspool.drv,
// which is no KnownDLL: Windows would look for it beside the program first.
// They are defined here instead, and the first call loads the system
// folder's winspool.drv by its full path. The installer never prints, so
// in practice none of them runs.

#include <wchar.h>
#include <windows.h>
#include <winspool.h>

// @returns the function `name` of the system folder's winspool.drv, or
// null when it cannot be loaded (the reason in GetLastError); the DLL stays
// loaded until the process ends
static FARPROC spooler_function(const char *name) {
  static HMODULE spooler;
  if (!spooler) {
    static const wchar_t file[] = L"\\winspool.drv";
    wchar_t path[MAX_PATH];
    UINT len = GetSystemDirectoryW(path, MAX_PATH);
    if (len == 0 || len + wcslen(file) >= MAX_PATH)
      return NULL;
    wcscpy(path + len, file);
    spooler = LoadLibraryW(path);
    if (!spooler)
      return NULL;
  }
  return GetProcAddress(spooler, name);
}

typedef BOOL(WINAPI *OpenPrinterFunction)(LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA);
typedef LONG(WINAPI *DocumentPropertiesFunction)(HWND, HANDLE, LPSTR, PDEVMODEA, PDEVMODEA, DWORD);
typedef BOOL(WINAPI *ClosePrinterFunction)(HANDLE);

extern "C" {

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  OpenPrinterFunction open = (OpenPrinterFunction)(void (*)(void))spooler_function("OpenPrinterA");
  return open ? open(pPrinterName, phPrinter, pDefault) : FALSE;
}

LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName,
                                PDEVMODEA pDevModeOutput, PDEVMODEA pDevModeInput, DWORD fMode) {
  DocumentPropertiesFunction properties =
      (DocumentPropertiesFunction)(void (*)(void))spooler_function("DocumentPropertiesA");
  // A negative result is the function's own failure value.
  return properties ? properties(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode)
                    : -1;
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  ClosePrinterFunction close =
      (ClosePrinterFunction)(void (*)(void))spooler_function("ClosePrinter");
  return close ? close(hPrinter) : FALSE;
}
}
