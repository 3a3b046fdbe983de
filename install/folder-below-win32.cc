// folder-below-win32.cc -- folders below the Arduino folder opened one name at a time, and held
//
// The Arduino folder is opened once by its path when a run takes it
// (following a link there, and checked to be the folder verified by its
// volume serial number and file ID). Every folder and file below it is
// opened by its own name relative to the handle of the folder it is in
// (NtCreateFile with RootDirectory), with FILE_OPEN_REPARSE_POINT, so that
// a symbolic link, junction or other reparse point is seen rather than
// followed, and no path is looked up again: renaming a folder above the
// Arduino folder and rebuilding the path changes nothing for the run. The
// folders stay open without delete sharing, so while they are held none of
// them can be renamed, deleted or replaced by a link either. A file's own
// handle tells what it is; a delete, and the rename of a rewritten jar over
// the old one, go through handles too.

#include "install/folder_below.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <ntsecapi.h>
#include <winternl.h>

#include "core/system_error.h"
#include "install/last_error.h"
#include "install/passing_lock.h"

// Folders are shared for reading and writing, never for deleting.
static const DWORD FOLDER_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

// What a held folder is opened for. Windows keeps the sharing of a handle
// only when it asks for more than attributes: listing the folder makes the
// missing delete sharing count, so the folder cannot be renamed or moved
// while it is held.
static const DWORD FOLDER_ACCESS = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

void close_folder(intptr_t folder) {
  CloseHandle((HANDLE)folder);
}

// @returns what the open `handle` is: BELOW_FILE_OK for a folder when
// `folder`, else for a file with one name; BELOW_FILE_SHARED for a file with
// more; BELOW_FILE_LINK for any reparse point; else BELOW_FILE_FAILED
static below_file handle_kind(HANDLE handle, int folder) {
  // Asked for what it is, not for its name, which a renamed folder above
  // would have changed (GetFileInformationByHandle asks Wine for it).
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return BELOW_FILE_FAILED;
  if (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return BELOW_FILE_LINK;
  int is_folder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder != folder)
    return BELOW_FILE_FAILED;
  if (!folder && GetFileType(handle) != FILE_TYPE_DISK)
    return BELOW_FILE_SPECIAL;
  return !folder && standard.NumberOfLinks > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

// What a held folder is opened for when another program holds it without
// sharing, as any program that may read the folder can: the attributes
// alone conflict with no sharing. The folder then cannot be listed, and
// it is kept from a rename by that program's hold rather than by ours.
static const DWORD FOLDER_ACCESS_SHARED_WITH_NONE = FILE_READ_ATTRIBUTES;

// Opens the folder `path` (ending with "/") by its path, following a link;
// one held by another program without sharing is opened for its
// attributes alone.
static HANDLE open_folder_handle(const char *path) {
  HANDLE folder = CreateFileA(path, FOLDER_ACCESS, FOLDER_SHARING, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (folder == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
    folder = CreateFileA(path, FOLDER_ACCESS_SHARED_WITH_NONE, FOLDER_SHARING, NULL, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, NULL);
  return folder;
}

typedef NTSTATUS(NTAPI *NtCreateFileFunction)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                              PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                              ULONG, PVOID, ULONG);
typedef NTSTATUS(NTAPI *NtSetInformationFileFunction)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                                      FILE_INFORMATION_CLASS);
typedef ULONG(NTAPI *RtlNtStatusToDosErrorFunction)(NTSTATUS);
typedef NTSTATUS(NTAPI *NtQueryVolumeInformationFileFunction)(HANDLE, PIO_STATUS_BLOCK, PVOID,
                                                              ULONG, ULONG);

// The ntdll functions that reach names relative to a folder's handle.
struct ntdll_functions {
  NtCreateFileFunction create_file;                  // opens a name in a folder
  NtSetInformationFileFunction set_information;      // renames a file within a folder
  RtlNtStatusToDosErrorFunction status_to_error;     // the Win32 error code of a status
  NtQueryVolumeInformationFileFunction query_volume; // asks the volume of an open file
};

// ntdll is in every process, so its functions are taken from the copy
// loaded, never looked for.
// @returns the functions, or null if ntdll lacks one
static const ntdll_functions *ntdll(void) {
  static ntdll_functions found;
  HMODULE module = GetModuleHandleW(L"ntdll.dll");
  if (!found.create_file && module) {
    found.create_file =
        (NtCreateFileFunction)(void (*)(void))GetProcAddress(module, "NtCreateFile");
    found.set_information = (NtSetInformationFileFunction)(void (*)(void))GetProcAddress(
        module, "NtSetInformationFile");
    found.status_to_error = (RtlNtStatusToDosErrorFunction)(void (*)(void))GetProcAddress(
        module, "RtlNtStatusToDosError");
    found.query_volume = (NtQueryVolumeInformationFileFunction)(void (*)(void))GetProcAddress(
        module, "NtQueryVolumeInformationFile");
  }
  return found.create_file && found.set_information && found.status_to_error && found.query_volume
             ? &found
             : NULL;
}

// NtCreateFile's answer for a name whose file is being deleted, which
// RtlNtStatusToDosError would make a mere ERROR_ACCESS_DENIED.
static const NTSTATUS DELETE_PENDING_STATUS = (NTSTATUS)0xC0000056L;

// Opens `name` (one name, no separator) in the open folder `dir`, relative
// to its handle. `disposition` and `options` are
// NtCreateFile's; a file it creates gets the security descriptor
// `security` (null: the folder's inherited entries); *created (when given)
// tells whether the open made it.
// @returns the handle, or INVALID_HANDLE_VALUE with the system's error
// code (GetLastError; ERROR_DELETE_PENDING for a file being deleted)
static HANDLE open_name(HANDLE dir, const char *name, DWORD access, DWORD sharing,
                        ULONG disposition, ULONG options, void *security, int *created) {
  const ntdll_functions *nt = ntdll();
  // The name as CreateFileA would read it: in the program's code page.
  wchar_t wide[PATH_BUFFER_SIZE];
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, PATH_BUFFER_SIZE);
  if (!nt || length <= 1) {
    SetLastError(nt ? ERROR_INVALID_NAME : ERROR_PROC_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING text = {(USHORT)((length - 1) * sizeof(wchar_t)),
                         (USHORT)(length * sizeof(wchar_t)), wide};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, dir, security);
  IO_STATUS_BLOCK io;
  HANDLE handle;
  // An open that breaks another program's oplock completes at once rather
  // than waiting for that program to let the oplock go, which it may never do.
  NTSTATUS status = nt->create_file(
      &handle, access | SYNCHRONIZE, &attributes, &io, NULL, FILE_ATTRIBUTE_NORMAL, sharing,
      disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_COMPLETE_IF_OPLOCKED, NULL, 0);
  if (status < 0) {
    SetLastError(status == DELETE_PENDING_STATUS ? ERROR_DELETE_PENDING
                                                 : nt->status_to_error(status));
    return INVALID_HANDLE_VALUE;
  }
  if (created)
    *created = io.Information == FILE_CREATED;
  return handle;
}

// open_name, a reparse point as itself.
static HANDLE open_below(HANDLE dir, const char *name, DWORD access, DWORD sharing,
                         ULONG disposition, ULONG options, void *security, int *created) {
  return open_name(dir, name, access, sharing, disposition, options | FILE_OPEN_REPARSE_POINT,
                   security, created);
}

intptr_t open_name_in(intptr_t folder, const char *name, unsigned long access,
                      unsigned long sharing, unsigned long disposition, unsigned long options,
                      int as_itself) {
  HANDLE handle = open_name((HANDLE)folder, name, access, sharing, disposition,
                            options | (as_itself ? FILE_OPEN_REPARSE_POINT : 0), NULL, NULL);
  return handle == INVALID_HANDLE_VALUE ? -1 : (intptr_t)handle;
}

int open_folder_step(intptr_t parent, const folder_step *step, int create, intptr_t *opened) {
  HANDLE dir = (HANDLE)parent;
  // One call opens the folder or makes it; a folder it made is known to be
  // a plain folder and needs no look.
  int created = 0;
  HANDLE folder =
      open_below(dir, step->name, FOLDER_ACCESS, FOLDER_SHARING, create ? FILE_OPEN_IF : FILE_OPEN,
                 create ? FILE_DIRECTORY_FILE : 0, NULL, &created);
  DWORD error = folder == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (error == ERROR_SHARING_VIOLATION) {
    folder = open_below(dir, step->name, FOLDER_ACCESS_SHARED_WITH_NONE, FOLDER_SHARING, FILE_OPEN,
                        0, NULL, NULL);
    error = folder == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  }
  if (!create && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
    return 1;
  // Something else is at the name: opened as itself, to be named.
  if (create && error == ERROR_DIRECTORY)
    folder = open_below(dir, step->name, FOLDER_ACCESS, FOLDER_SHARING, FILE_OPEN, 0, NULL, NULL);
  else if (create && error != 0) {
    keep_system_error();
    set_error("Unable to create directory \"%s\".%s", step->path, take_system_error());
    return -1;
  }
  below_file kind = created                          ? BELOW_FILE_OK
                    : folder == INVALID_HANDLE_VALUE ? BELOW_FILE_FAILED
                                                     : handle_kind(folder, 1);
  if (kind == BELOW_FILE_OK) {
    *opened = (intptr_t)folder;
    return 0;
  }
  if (folder != INVALID_HANDLE_VALUE)
    CloseHandle(folder);
  if (kind == BELOW_FILE_LINK)
    return refuse_link(step->rel);
  set_error("Unable to %s directory \"%s\".", create ? "create" : "open", step->path);
  return -1;
}

// @returns the identity of the open folder `handle` in *id: 0, or -1 if unknown
static int identity_of(HANDLE handle, folder_identity *id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  *id = {info.dwVolumeSerialNumber,
         ((uint64_t)info.nFileIndexHigh << 32) | (uint64_t)info.nFileIndexLow};
  return 0;
}

int held_folder_identity(const held_folder *folder, folder_identity *id) {
  return folder->handle == -1 ? -1 : identity_of((HANDLE)folder->handle, id);
}

int hold_arduino_folder(const char *path, const folder_identity *checked, held_folder *folder) {
  folder->handle = -1;
  snprintf(folder->name, sizeof folder->name, "%s", path);
  // Opened by its path this once, following a link, and held without
  // delete sharing: while the run lasts it can be neither renamed nor
  // moved, so its path keeps naming it.
  HANDLE opened = open_folder_handle(path);
  folder_identity found;
  DWORD error = opened == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (opened == INVALID_HANDLE_VALUE || identity_of(opened, &found) != 0) {
    if (opened != INVALID_HANDLE_VALUE)
      CloseHandle(opened);
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      set_error("Directory \"%s\" does not exist!", path);
      return -1;
    }
    SetLastError(error);
    keep_system_error();
    set_error("Unable to open directory \"%s\".%s", path, take_system_error());
    return -1;
  }
  if (checked && (found.volume != checked->volume || found.file != checked->file)) {
    CloseHandle(opened);
    return folder_replaced(path);
  }
  folder->handle = (intptr_t)opened;
  return 0;
}

// Opens the file `name` of the folder entered in `slot`, a link as itself;
// `disposition` is NtCreateFile's, *created as open_below's.
// @returns its handle, or INVALID_HANDLE_VALUE with the system's error code
static HANDLE open_file(below_slot slot, const char *name, DWORD access, DWORD sharing,
                        ULONG disposition, int *created) {
  return open_below((HANDLE)slot_folder(slot), name, access, sharing, disposition,
                    FILE_NON_DIRECTORY_FILE, NULL, created);
}

// open_file, tried again while another program's passing hold refuses it.
static HANDLE open_file_waiting(below_slot slot, const char *name, DWORD access, DWORD sharing,
                                ULONG disposition, int *created) {
  DWORD waited = 0;
  HANDLE handle;
  while ((handle = open_file(slot, name, access, sharing, disposition, created)) ==
             INVALID_HANDLE_VALUE &&
         is_passing_lock(GetLastError()) && wait_to_retry(&waited, name))
    ;
  return handle;
}

// Takes the read-only attribute off the plain file `name` of the folder
// entered in `slot`, as installers do before they replace or delete a file.
// @returns 1 if it had the attribute and no longer has it, else 0
static int make_writable(below_slot slot, const char *name) {
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = open_file_waiting(slot, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    sharing, FILE_OPEN, NULL);
  // Wine refuses to open a read-only file for changing its attributes, but
  // changes them through a handle opened to read them; Windows opens it.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    handle = open_file_waiting(slot, name, FILE_READ_ATTRIBUTES, sharing, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return 0;
  FILE_BASIC_INFO basic;
  int cleared = handle_kind(handle, 0) == BELOW_FILE_OK &&
                GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                (basic.FileAttributes & FILE_ATTRIBUTE_READONLY);
  if (cleared) {
    // Times of 0 are left as they are; no attribute left is written as NORMAL.
    FILE_BASIC_INFO changed = {};
    changed.FileAttributes = basic.FileAttributes & ~(DWORD)FILE_ATTRIBUTE_READONLY;
    if (changed.FileAttributes == 0)
      changed.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    cleared = SetFileInformationByHandle(handle, FileBasicInfo, &changed, sizeof changed) != 0;
  }
  CloseHandle(handle);
  return cleared;
}

int open_file_in_root(const held_folder *root, const char *name, void *security, below_file *kind,
                      intptr_t *file) {
  if (root->handle == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // Shared for deleting as well: whoever holds it removes it while
  // others may have it open. A folder at the name is opened to be seen.
  HANDLE handle = open_below(
      (HANDLE)root->handle, name, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF, 0, security, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return -1;
  *kind = handle_kind(handle, 0);
  if (*kind == BELOW_FILE_OK)
    *file = (intptr_t)handle;
  else
    CloseHandle(handle);
  return 0;
}

// @returns what an open of a file that failed with `error` found (the
// error kept for the message when it is neither absent nor in use)
static below_file failed_open_kind(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return BELOW_FILE_ABSENT;
  if (error == ERROR_SHARING_VIOLATION)
    return BELOW_FILE_IN_USE;
  SetLastError(error);
  keep_system_error();
  return BELOW_FILE_FAILED;
}

// Marks the open file `handle` for deletion; a read-only file (`name` in
// `slot`) loses the attribute first.
// @returns 1 if it goes when its last handle closes, else 0
static int delete_on_close(HANDLE handle, below_slot slot, const char *name) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    return 1;
  return GetLastError() == ERROR_ACCESS_DENIED && make_writable(slot, name) &&
         SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

below_file delete_plain_file(below_slot slot, const char *name, int shared_ok) {
  HANDLE handle =
      open_file_waiting(slot, name, DELETE | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  if (shared_ok && kind == BELOW_FILE_SHARED)
    kind = BELOW_FILE_OK;
  if (kind == BELOW_FILE_OK && !delete_on_close(handle, slot, name))
    kind = BELOW_FILE_FAILED;
  CloseHandle(handle);
  return kind;
}

// Readers and writers alike are let in: a read is in no one's way.
static const DWORD READ_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

below_file read_file_below(below_slot slot, const char *name, char *buffer, size_t size) {
  HANDLE handle = open_file(slot, name, GENERIC_READ, READ_SHARING, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  DWORD done = 0;
  // Reading a file that has other names changes nothing.
  if (kind == BELOW_FILE_OK || kind == BELOW_FILE_SHARED)
    kind =
        ReadFile(handle, buffer, (DWORD)size - 1, &done, NULL) ? BELOW_FILE_OK : BELOW_FILE_FAILED;
  buffer[done] = '\0';
  CloseHandle(handle);
  return kind;
}

below_file file_kind_below(const char *name, uint64_t *size, int wait) {
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES;
  HANDLE handle = wait ? open_file_waiting(SLOT_WRITES, name, access, sharing, FILE_OPEN, NULL)
                       : open_file(SLOT_WRITES, name, access, sharing, FILE_OPEN, NULL);
  DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (is_passing_lock(error))
    return BELOW_FILE_IN_USE;
  // Without the right to delete it, the file is still looked at: the
  // run's own open then says what it cannot do.
  if (error == ERROR_ACCESS_DENIED)
    handle = open_file(SLOT_WRITES, name, FILE_READ_ATTRIBUTES, sharing, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  FILE_STANDARD_INFO standard;
  int sized = kind == BELOW_FILE_OK || kind == BELOW_FILE_SHARED;
  if (sized && !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    kind = BELOW_FILE_FAILED;
  else if (sized)
    *size = (uint64_t)standard.EndOfFile.QuadPart;
  CloseHandle(handle);
  return kind;
}

// Puts the `length` characters at `wide` into `folded` (PATH_BUFFER_SIZE
// bytes) in capitals, as file systems compare names.
// @returns 0, or -1 if they do not fit or convert
static int fold_wide(const wchar_t *wide, int length, char *folded) {
  wchar_t upper[PATH_BUFFER_SIZE];
  int upper_length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide, length, upper,
                                   PATH_BUFFER_SIZE, NULL, NULL, 0);
  int done = upper_length > 0 ? WideCharToMultiByte(CP_ACP, 0, upper, upper_length, folded,
                                                    PATH_BUFFER_SIZE - 1, NULL, NULL)
                              : 0;
  if (done <= 0 && length > 0)
    return -1;
  folded[done] = '\0';
  return 0;
}

int fold_name(const char *name, char *folded) {
  wchar_t wide[PATH_BUFFER_SIZE];
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, PATH_BUFFER_SIZE);
  return length > 0 ? fold_wide(wide, length - 1, folded) : -1;
}

int list_entered_folder(below_slot slot, void (*each)(const char *folded, void *context),
                        void *context) {
  HANDLE dir = (HANDLE)slot_folder(slot);
  static DWORD buffer[16384]; // 64 KB of FILE_ID_BOTH_DIR_INFO records, aligned
  char folded[PATH_BUFFER_SIZE];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(dir, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    const char *record = (const char *)buffer;
    for (;;) {
      const FILE_ID_BOTH_DIR_INFO *info = (const FILE_ID_BOTH_DIR_INFO *)record;
      // A name that cannot be folded might be one of ours: no listing then.
      if (fold_wide(info->FileName, (int)(info->FileNameLength / sizeof(wchar_t)), folded) != 0)
        return -1;
      each(folded, context);
      if (info->ShortNameLength > 0) {
        if (fold_wide(info->ShortName, info->ShortNameLength / (int)sizeof(wchar_t), folded) != 0)
          return -1;
        each(folded, context);
      }
      if (info->NextEntryOffset == 0)
        break;
      record += info->NextEntryOffset;
    }
  }
  return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
}

// FILE_FS_FULL_SIZE_INFORMATION, which winternl.h leaves out.
struct volume_full_size {
  LARGE_INTEGER total_units;            // allocation units of the volume
  LARGE_INTEGER caller_available_units; // free units the caller may use (quotas counted)
  LARGE_INTEGER actual_available_units; // free units in all
  ULONG sectors_per_unit;               // sectors in an allocation unit
  ULONG bytes_per_sector;               // bytes in a sector
};
static const ULONG FILE_FS_FULL_SIZE_INFORMATION_CLASS = 7;

int held_folder_space(const held_folder *root, volume_room *room) {
  // Asked through the held handle, not by the folder's path, so it is the
  // volume of the folder installed into.
  const ntdll_functions *nt = ntdll();
  volume_full_size size;
  IO_STATUS_BLOCK io;
  FILE_STANDARD_INFO folder;
  if (!nt || root->handle == -1 ||
      nt->query_volume((HANDLE)root->handle, &io, &size, sizeof size,
                       FILE_FS_FULL_SIZE_INFORMATION_CLASS) < 0 ||
      !GetFileInformationByHandleEx((HANDLE)root->handle, FileStandardInfo, &folder, sizeof folder))
    return -1;
  room->unit = (uint64_t)size.sectors_per_unit * size.bytes_per_sector;
  room->available = (uint64_t)size.caller_available_units.QuadPart * room->unit;
  // NTFS keeps a small folder in its file record: it may cost no unit.
  uint64_t allocated = (uint64_t)folder.AllocationSize.QuadPart;
  room->folder = allocated < room->unit ? allocated : room->unit;
  return 0;
}

below_file open_file_for_reading(below_slot slot, const char *name, int *fd, uint64_t *size) {
  // Not waited for: the folder page checks at every click, and a file held
  // without read sharing for a while must not stall it once per line.
  HANDLE handle = open_file(slot, name, GENERIC_READ, READ_SHARING, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  LARGE_INTEGER length;
  if (kind == BELOW_FILE_SHARED)
    kind = BELOW_FILE_OK;
  if (kind == BELOW_FILE_OK && !GetFileSizeEx(handle, &length))
    kind = BELOW_FILE_FAILED;
  // The descriptor owns the handle from here: closing it closes both.
  int opened =
      kind == BELOW_FILE_OK ? _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_BINARY) : -1;
  if (opened < 0) {
    CloseHandle(handle);
    return kind == BELOW_FILE_OK ? BELOW_FILE_FAILED : kind;
  }
  *fd = opened;
  *size = (uint64_t)length.QuadPart;
  return BELOW_FILE_OK;
}

below_file read_jar_below(const char *name, void **data, size_t *size, kept_rights *rights) {
  HANDLE handle = open_file_waiting(SLOT_JAR, name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  // A jar with other names is read as any other: its rewrite is a new file
  // put at this name, so the others keep their content.
  below_file kind = handle_kind(handle, 0);
  if (kind == BELOW_FILE_SHARED)
    kind = BELOW_FILE_OK;
  LARGE_INTEGER length;
  if (kind == BELOW_FILE_OK && !GetFileSizeEx(handle, &length))
    kind = BELOW_FILE_FAILED;
  if (kind == BELOW_FILE_OK && length.QuadPart > MAX_JAR_BYTES)
    kind = BELOW_FILE_TOO_BIG;
  char *bytes = kind == BELOW_FILE_OK ? (char *)malloc((size_t)length.QuadPart + 1) : NULL;
  DWORD done = 0;
  if (kind == BELOW_FILE_OK &&
      (!bytes || !ReadFile(handle, bytes, (DWORD)length.QuadPart, &done, NULL) ||
       done != (DWORD)length.QuadPart))
    kind = BELOW_FILE_FAILED;
  FILE_BASIC_INFO info;
  if (kind == BELOW_FILE_OK &&
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
    kind = BELOW_FILE_FAILED;
  CloseHandle(handle);
  if (kind != BELOW_FILE_OK) {
    free(bytes);
    return kind;
  }
  *data = bytes;
  *size = done;
  // The attributes a file's mode stands for here: read-only, hidden, system.
  // The jar's access list stays behind: the new file gets only what the
  // folder passes on to every new file.
  *rights = {(unsigned)(info.FileAttributes &
                        (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)),
             0, 0};
  return BELOW_FILE_OK;
}

// Renames the open file `file` to `name` in the open folder `dir`,
// replacing a file of that name. NtSetInformationFile takes the name as
// relative to `dir`; kernel32's rename would make it a path first.
// @returns 1 if renamed, else 0 (the system's error code in GetLastError)
static int rename_within(HANDLE file, HANDLE dir, const char *name) {
  const ntdll_functions *nt = ntdll();
  wchar_t wide[PATH_BUFFER_SIZE];
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, PATH_BUFFER_SIZE);
  if (!nt || length <= 1)
    return 0;
  ULONG name_bytes = (ULONG)(length - 1) * sizeof(wchar_t);
  ULONG size = (ULONG)offsetof(FILE_RENAME_INFORMATION, FileName) + name_bytes + sizeof(wchar_t);
  FILE_RENAME_INFORMATION *info = (FILE_RENAME_INFORMATION *)calloc(1, size);
  if (!info)
    return 0;
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = dir;
  info->FileNameLength = name_bytes;
  memcpy(info->FileName, wide, name_bytes);
  IO_STATUS_BLOCK io;
  NTSTATUS status = nt->set_information(file, &io, info, size, FileRenameInformation);
  free(info);
  if (status < 0)
    SetLastError(nt->status_to_error(status));
  return status >= 0;
}

// Renames the new file `file` over `name` in the folder entered in `slot`.
// A file that another program holds for a moment is waited for; a
// read-only one loses the attribute first (a new jar gets the old one's
// attributes afterwards). Windows refuses to replace a held file with a
// sharing violation or as access denied.
// @returns 1 if renamed, else 0
static int rename_over(HANDLE file, below_slot slot, const char *name) {
  DWORD waited = 0;
  while (!rename_within(file, (HANDLE)slot_folder(slot), name)) {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && make_writable(slot, name))
      continue;
    if (!(is_passing_lock(error) || error == ERROR_ACCESS_DENIED) ||
        !wait_to_retry(&waited, name)) {
      SetLastError(error);
      keep_system_error();
      return 0;
    }
  }
  return 1;
}

// @returns what is at `name` in the folder entered in `slot`, looked at
// as itself (handle_kind), or BELOW_FILE_FAILED (the reason kept)
static below_file look_below(below_slot slot, const char *name) {
  HANDLE handle =
      open_file_waiting(slot, name, FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, NULL);
  if (handle == INVALID_HANDLE_VALUE) {
    keep_system_error();
    return BELOW_FILE_FAILED;
  }
  below_file kind = handle_kind(handle, 0);
  CloseHandle(handle);
  return kind;
}

// Creates a new file under a random name of our own (temporary_name for
// `name`) in the folder entered in `slot`, created only if nothing has
// that name, for writing and for its rename over `name`.
// @returns its handle, or INVALID_HANDLE_VALUE
static HANDLE create_new_file(below_slot slot, const char *name) {
  char temp[PATH_BUFFER_SIZE];
  for (int attempt = 0; attempt < 16; attempt++) {
    if (temporary_name(name, temp, sizeof temp) != 0)
      return INVALID_HANDLE_VALUE;
    HANDLE handle =
        open_file(slot, temp, GENERIC_WRITE | DELETE, FILE_SHARE_READ, FILE_CREATE, NULL);
    if (handle != INVALID_HANDLE_VALUE ||
        (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS))
      return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// Marks the new file `handle` for deletion and closes it.
static void discard_new_file(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(handle);
}

below_file open_file_for_writing(const char *name, intptr_t *file) {
  // A new file needs no look and no emptying: nothing else can have it yet.
  HANDLE handle = open_file(SLOT_WRITES, name, GENERIC_WRITE, FILE_SHARE_READ, FILE_CREATE, NULL);
  if (handle != INVALID_HANDLE_VALUE) {
    *file = (intptr_t)handle;
    return BELOW_FILE_OK;
  }
  DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS && !is_passing_lock(error)) {
    keep_system_error();
    return BELOW_FILE_FAILED;
  }
  // An existing file is replaced by a new one renamed over its name, then
  // written: its other names keep their content, and the new file has only
  // the access list the folder passes on. The rename is tried at once, with
  // no look: the check looked at every name before the first write, and a
  // link put there since is itself replaced, never followed. Only when
  // Windows refuses is the name looked at, as itself: a folder is named,
  // and a file held for a moment or read-only is waited for or made
  // writable.
  handle = create_new_file(SLOT_WRITES, name);
  if (handle == INVALID_HANDLE_VALUE) {
    keep_system_error();
    return BELOW_FILE_FAILED;
  }
  if (!rename_within(handle, (HANDLE)slot_folder(SLOT_WRITES), name)) {
    below_file kind = look_below(SLOT_WRITES, name);
    int plain = kind == BELOW_FILE_OK || kind == BELOW_FILE_SHARED;
    if (!plain || !rename_over(handle, SLOT_WRITES, name)) {
      discard_new_file(handle);
      return plain ? BELOW_FILE_FAILED : kind;
    }
  }
  *file = (intptr_t)handle;
  return BELOW_FILE_OK;
}

int random_bytes(void *bytes, size_t size) {
  // advapi32 is a known DLL, always the system folder's.
  if (RtlGenRandom(bytes, (ULONG)size))
    return 0;
  SetLastError(ERROR_INVALID_DATA);
  keep_system_error();
  return -1;
}

int replace_jar_below(const char *name, const void *data, size_t size, const kept_rights *rights) {
  remove_leftovers(SLOT_JAR, name);
  HANDLE handle = create_new_file(SLOT_JAR, name);
  if (handle == INVALID_HANDLE_VALUE)
    return -1;
  DWORD done = 0;
  int written =
      WriteFile(handle, data, (DWORD)size, &done, NULL) && done == size && FlushFileBuffers(handle);
  if (!written)
    keep_system_error();
  // The rename replaces the jar's own name in the held folder, through the
  // new file's handle, which keeps it afterwards for the attributes.
  if (written && rename_over(handle, SLOT_JAR, name)) {
    if (rights->mode) {
      FILE_BASIC_INFO basic = {};
      basic.FileAttributes = rights->mode;
      SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    CloseHandle(handle);
    return 0;
  }
  discard_new_file(handle);
  return -1;
}

void own_file_rights(kept_rights *rights) {
  *rights = {0, 0, 0};
}

below_file delete_empty_folder_below(const char *name) {
  // Opened as itself, so a junction or link at the name is named, never entered.
  HANDLE handle =
      open_below((HANDLE)slot_folder(SLOT_WRITES), name, DELETE | FILE_READ_ATTRIBUTES,
                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0, NULL, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 1);
  FILE_DISPOSITION_INFO disposition = {TRUE};
  // A folder that is not empty refuses to be marked.
  if (kind == BELOW_FILE_OK &&
      !SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    kind = BELOW_FILE_FAILED;
  CloseHandle(handle);
  return kind;
}
