// package-folder-win32.cc -- the driver package's private folder, a protected DACL and CREATE_NEW

#include <windows.h>

#include <ntsecapi.h>
#include <stdio.h>
#include <string.h>

#include "core/private_descriptor.h"
#include "driver/device_update.h"
#include "driver/package_folder.h"
#include "install/last_error.h"

// Files the package can hold; the payload carries an INF and its catalog.
#define MAX_PACKAGE_FILES 512
// Characters of the folder's path, its name included.
#define FOLDER_SIZE (MAX_PATH + 1)

static wchar_t package_folder[FOLDER_SIZE]; // the folder made, ending "\\"; "" while none is
static wchar_t file_paths[MAX_PACKAGE_FILES][FOLDER_SIZE]; // each file made in it
static HANDLE file_handles[MAX_PACKAGE_FILES];             // each file, open until removed
static int file_count;                                     // files made

typedef DWORD(WINAPI *GetTempPath2WFunction)(DWORD, LPWSTR);

// The temporary folder: GetTempPath2W where the system has it, so that a
// process running as SYSTEM gets C:\Windows\SystemTemp (readable only by
// SYSTEM and Administrators), not the C:\Windows\Temp that every user can
// write into.
static DWORD temporary_folder(wchar_t *path, DWORD size) {
  GetTempPath2WFunction get_temp_path2 = (GetTempPath2WFunction)(void (*)(void))GetProcAddress(
      GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
  return get_temp_path2 ? get_temp_path2(size, path) : GetTempPathW(size, path);
}

// Makes the folder below the temporary folder with a random name.
// @returns 0, or the Windows error code
static DWORD create_private_folder(void) {
  wchar_t parent[FOLDER_SIZE];
  DWORD length = temporary_folder(parent, FOLDER_SIZE);
  if (length == 0 || length + 40 >= FOLDER_SIZE)
    return length ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
  // Nothing inherited from the temporary folder; the files take the folder's entries.
  PSECURITY_DESCRIPTOR descriptor = private_descriptor(L"OICI");
  if (!descriptor)
    return GetLastError();
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  DWORD code = ERROR_ALREADY_EXISTS;
  // A name taken already (by chance or planted) is never used: another is drawn.
  for (int tries = 0; tries < 16 && code == ERROR_ALREADY_EXISTS; tries++) {
    unsigned long long random = 0;
    if (!RtlGenRandom(&random, sizeof random)) {
      code = ERROR_INVALID_DATA;
      break;
    }
    _snwprintf(package_folder, FOLDER_SIZE, L"%lspellixkit-driver-%016llx\\", parent, random);
    code = CreateDirectoryW(package_folder, &attributes) ? 0 : GetLastError();
  }
  LocalFree(descriptor);
  if (code != 0)
    package_folder[0] = 0;
  return code;
}

int make_package_folder(char *folder, size_t size) {
  remove_package_folder();
  DWORD code = create_private_folder();
  // The setup functions take the path in the ANSI code page: a path that
  // does not fit it is refused rather than handed over changed.
  BOOL changed = FALSE;
  if (code == 0 && (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, package_folder, -1, folder,
                                         (int)size, NULL, &changed) ||
                    changed))
    code = ERROR_FILENAME_EXCED_RANGE;
  if (code != 0) {
    set_error("No temporary folder is available for the driver package.\nWindows error: %08X = "
              "\"%s\"",
              (unsigned)code, system_error_text(code));
    remove_package_folder();
    return -1;
  }
  return 0;
}

// Writes `size` bytes of `data` into the new file `path`, never opening one
// that is there already; a file it cannot write whole it deletes again.
// @returns 0, or the Windows error code
static DWORD create_file(const wchar_t *path, const unsigned char *data, size_t size) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return GetLastError();
  DWORD written = 0;
  BOOL whole = WriteFile(file, data, (DWORD)size, &written, NULL) && written == size;
  CloseHandle(file);
  if (whole)
    return 0;
  DeleteFileW(path);
  return ERROR_WRITE_FAULT;
}

// Opens the file at `path` for reading, shared for reading only, and checks
// that it holds `size` bytes of `data`: once it is open, nobody can write,
// rename or delete it, and what it held before is known.
// @returns the open file, or INVALID_HANDLE_VALUE
static HANDLE hold_file(const wchar_t *path, const unsigned char *data, size_t size) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return file;
  unsigned char chunk[4096];
  size_t done = 0;
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, NULL) && got > 0 && done + got <= size &&
         memcmp(chunk, data + done, got) == 0)
    done += got;
  if (got == 0 && done == size)
    return file;
  CloseHandle(file);
  SetLastError(ERROR_FILE_INVALID);
  return INVALID_HANDLE_VALUE;
}

int write_package_file(const char *name, const unsigned char *data, size_t size) {
  if (!package_folder[0] || file_count == MAX_PACKAGE_FILES || strchr(name, '/')) {
    set_error("Unable to create the driver file \"%s\".", name);
    return -1;
  }
  wchar_t *path = file_paths[file_count];
  _snwprintf(path, FOLDER_SIZE, L"%ls%hs", package_folder, name);
  path[FOLDER_SIZE - 1] = 0;
  // Windows' copy of the INF opens it for reading shared for reading only,
  // which a handle with write access would refuse: the file is written,
  // closed, then held open for reading (the folder keeps others out between).
  DWORD code = create_file(path, data, size);
  HANDLE file = code == 0 ? hold_file(path, data, size) : INVALID_HANDLE_VALUE;
  if (code == 0 && file == INVALID_HANDLE_VALUE) {
    code = GetLastError();
    DeleteFileW(path);
  }
  if (code != 0) {
    set_error("Unable to create the driver file \"%s\".\nWindows error: %08X = \"%s\"", name,
              (unsigned)code, system_error_text(code));
    return -1;
  }
  file_handles[file_count++] = file;
  return 0;
}

void remove_package_folder(void) {
  for (int i = 0; i < file_count; i++) {
    CloseHandle(file_handles[i]);
    DeleteFileW(file_paths[i]);
  }
  file_count = 0;
  if (package_folder[0])
    RemoveDirectoryW(package_folder);
  package_folder[0] = 0;
}
