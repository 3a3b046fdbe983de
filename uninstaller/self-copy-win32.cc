// self-copy-win32.cc -- the uninstaller's first run starts a copy in a private temporary folder
//
// The first run hands the copy, through inherited handles named by
// /FIRSTPHASE=PIPE,PROCESS,FILE,FOLDER: the write end of a pipe for the exit
// status, a handle of its own process to wait for, and the copy's file and
// folder opened for deletion on close, which go when the copy ends (the
// folder only where it is empty by then: Windows may still be unmapping
// the copy's file).

#include "uninstaller/self_copy.h"

#include <windows.h>

#include <ntsecapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "core/private_descriptor.h"
#include "core/system_error.h"
#include "install/folder_below.h"
#include "install/last_error.h"
#include "uninstaller/uninstaller_options.h"

// The handles the first run passes on, in /FIRSTPHASE='s order.
enum { PIPE_HANDLE, PROCESS_HANDLE, FILE_HANDLE, FOLDER_HANDLE, PASSED_HANDLES };

// Characters of a path or command line made here.
enum { WIDE_PATH = MAX_PATH + 1, COMMAND_SIZE = 3 * WIDE_PATH + 200 };

int runs_from_copy(const UninstallerOptions *options) {
  return !options->original;
}

// Says what failed, with Windows' reason. @returns -1
static int copy_failed(const char *what) {
  DWORD code = GetLastError();
  keep_system_error();
  set_error("The uninstaller could not %s: Windows error %u.%s", what, (unsigned)code,
            take_system_error());
  return -1;
}

typedef DWORD(WINAPI *GetTempPath2WFunction)(DWORD, LPWSTR);

// Removes the empty folders earlier copies left in `parent`: a copy's
// folder can only go after its file, which Windows deletes a moment after
// the copy ends. A folder that is not empty stays (RemoveDirectoryW
// removes only empty ones, and a link itself, never what it leads to).
static void remove_earlier_folders(const wchar_t *parent) {
  wchar_t pattern[WIDE_PATH], path[WIDE_PATH];
  _snwprintf(pattern, WIDE_PATH, L"%lspellixkit-uninstall-*", parent);
  pattern[WIDE_PATH - 1] = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    _snwprintf(path, WIDE_PATH, L"%ls%ls", parent, found.cFileName);
    path[WIDE_PATH - 1] = 0;
    RemoveDirectoryW(path);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Makes a new folder with a random name below the temporary folder
// (GetTempPath2W where the system has it: C:\Windows\SystemTemp for SYSTEM)
// that only this user, Administrators and SYSTEM may open.
// @returns 1 with its path, ending with "\\", in `folder`, else 0
static int make_private_folder(wchar_t *folder) {
  GetTempPath2WFunction get_temp_path2 = (GetTempPath2WFunction)(void (*)(void))GetProcAddress(
      GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
  wchar_t parent[WIDE_PATH];
  DWORD length =
      get_temp_path2 ? get_temp_path2(WIDE_PATH, parent) : GetTempPathW(WIDE_PATH, parent);
  if (length == 0 || length + 40 >= WIDE_PATH)
    return 0;
  remove_earlier_folders(parent);
  PSECURITY_DESCRIPTOR descriptor = private_descriptor(L"OICI");
  if (!descriptor)
    return 0;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  int made = 0;
  // A name taken already (by chance or planted) is never used: another is drawn.
  for (int tries = 0; tries < 16 && !made; tries++) {
    unsigned long long random = 0;
    if (!RtlGenRandom(&random, sizeof random))
      break;
    _snwprintf(folder, WIDE_PATH, L"%lspellixkit-uninstall-%016llx\\", parent, random);
    made = CreateDirectoryW(folder, &attributes);
    if (!made && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  LocalFree(descriptor);
  return made;
}

// Opens `path` for deletion when the last handle closes, as a handle the copy inherits.
static HANDLE open_deleted_on_close(const wchar_t *path, DWORD flags) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  return CreateFileW(path, DELETE | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                     OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE | flags, NULL);
}

// The handles made for the copy; each is closed here once the copy has its own.
struct copy_handles {
  HANDLE passed[PASSED_HANDLES]; // what the copy inherits
  HANDLE status;                 // the pipe's read end, kept
};

static void close_handles(copy_handles *handles) {
  for (HANDLE &handle : handles->passed)
    if (handle && handle != INVALID_HANDLE_VALUE)
      CloseHandle(handle);
  if (handles->status)
    CloseHandle(handles->status);
}

// Copies the program into `folder` and opens what the copy inherits.
// @returns 0, or -1 (reason in last_error)
static int prepare_copy(const wchar_t *self, const wchar_t *folder, wchar_t *copy,
                        copy_handles *handles) {
  _snwprintf(copy, WIDE_PATH, L"%ls%ls", folder, L"pellixkit-uninstall.exe");
  if (!CopyFileW(self, copy, TRUE))
    return copy_failed("copy itself to the temporary folder");
  SetFileAttributesW(copy, FILE_ATTRIBUTE_NORMAL);
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  if (!CreatePipe(&handles->status, &handles->passed[PIPE_HANDLE], &inherited, 0) ||
      !SetHandleInformation(handles->status, HANDLE_FLAG_INHERIT, 0))
    return copy_failed("make a pipe for its copy");
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                       &handles->passed[PROCESS_HANDLE], SYNCHRONIZE, TRUE, 0))
    return copy_failed("hand its copy a handle of itself");
  handles->passed[FILE_HANDLE] = open_deleted_on_close(copy, 0);
  handles->passed[FOLDER_HANDLE] = open_deleted_on_close(folder, FILE_FLAG_BACKUP_SEMANTICS);
  if (handles->passed[FILE_HANDLE] == INVALID_HANDLE_VALUE)
    return copy_failed("open its copy for deletion");
  return 0;
}

int run_copy(const UninstallerOptions *options) {
  wchar_t self[WIDE_PATH], folder[WIDE_PATH], copy[WIDE_PATH];
  DWORD length = GetModuleFileNameW(NULL, self, WIDE_PATH);
  if (length == 0 || length >= WIDE_PATH)
    return copy_failed("find its own file");
  if (!make_private_folder(folder))
    return copy_failed("make a private temporary folder");
  copy_handles handles = {};
  if (prepare_copy(self, folder, copy, &handles) != 0) {
    close_handles(&handles);
    DeleteFileW(copy);
    RemoveDirectoryW(folder);
    return -1;
  }
  wchar_t switches[64];
  MultiByteToWideChar(CP_UTF8, 0, uninstaller_switches(options), -1, switches, 64);
  wchar_t command[COMMAND_SIZE];
  _snwprintf(command, COMMAND_SIZE,
             L"\"%ls\" /SECONDPHASE=\"%ls\" /FIRSTPHASE=%llu,%llu,%llu,%llu %ls", copy, self,
             (unsigned long long)(uintptr_t)handles.passed[PIPE_HANDLE],
             (unsigned long long)(uintptr_t)handles.passed[PROCESS_HANDLE],
             (unsigned long long)(uintptr_t)handles.passed[FILE_HANDLE],
             (unsigned long long)(uintptr_t)handles.passed[FOLDER_HANDLE], switches);
  command[COMMAND_SIZE - 1] = 0;
  // The copy's current folder is the system's, so that none holds the temporary one.
  wchar_t system[WIDE_PATH];
  GetSystemDirectoryW(system, WIDE_PATH);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  BOOL started =
      CreateProcessW(copy, command, NULL, NULL, TRUE, 0, NULL, system, &startup, &process);
  int result = started ? 0 : copy_failed("start its copy");
  HANDLE status = handles.status;
  handles.status = NULL;
  // The copy holds its own handles now; the file and folder go with its last one.
  close_handles(&handles);
  if (!started) {
    CloseHandle(status);
    return result;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  DWORD code = 0, got = 0;
  BOOL read = ReadFile(status, &code, sizeof code, &got, NULL);
  CloseHandle(status);
  if (!read || got != sizeof code) {
    set_error("The uninstaller's copy ended without saying how the removal went.");
    return -1;
  }
  return (int)code;
}

int started_program(const UninstallerOptions *options, char *path) {
  if (options->original) {
    snprintf(path, PATH_BUFFER_SIZE, "%s", options->original);
  } else {
    wchar_t self[WIDE_PATH];
    DWORD length = GetModuleFileNameW(NULL, self, WIDE_PATH);
    if (length == 0 || length >= WIDE_PATH ||
        !WideCharToMultiByte(CP_UTF8, 0, self, -1, path, PATH_BUFFER_SIZE, NULL, NULL))
      return copy_failed("find its own file");
  }
  for (char *c = path; *c; c++)
    if (*c == '\\')
      *c = '/';
  return 0;
}

// @returns handle `index` of /FIRSTPHASE=, or null
static HANDLE passed_handle(const UninstallerOptions *options, int index) {
  const char *text = options->first_phase;
  for (int i = 0; text && i < index; i++) {
    text = strchr(text, ',');
    text = text ? text + 1 : NULL;
  }
  return text ? (HANDLE)(uintptr_t)strtoull(text, NULL, 10) : NULL;
}

void end_first_run(const UninstallerOptions *options, int status) {
  HANDLE pipe = passed_handle(options, PIPE_HANDLE);
  HANDLE first = passed_handle(options, PROCESS_HANDLE);
  if (!pipe || !first)
    return;
  DWORD code = (DWORD)status, written = 0;
  WriteFile(pipe, &code, sizeof code, &written, NULL);
  CloseHandle(pipe);
  WaitForSingleObject(first, 60000);
  CloseHandle(first);
  // Only this user, Administrators and SYSTEM can change the private folder, so its path stays.
  wchar_t copy[WIDE_PATH];
  DWORD length = GetModuleFileNameW(NULL, copy, WIDE_PATH);
  wchar_t *slash = length && length < WIDE_PATH ? wcsrchr(copy, L'\\') : NULL;
  if (!slash)
    return;
  MoveFileExW(copy, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
  *slash = 0;
  MoveFileExW(copy, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
}

int delete_started_program(const char *name) {
  // The first run's file is unmapped a moment after it ends.
  for (int tries = 0; tries < 50; tries++) {
    below_file found = delete_file_below(name);
    if (found == BELOW_FILE_OK || found == BELOW_FILE_ABSENT)
      return 0;
    if (found != BELOW_FILE_IN_USE && found != BELOW_FILE_FAILED)
      return -1;
    Sleep(100);
  }
  return -1;
}
