// log-file-win32.cc -- the --log file reached one folder at a time relative to the folder before
// it, no junction or symbolic link followed, checked, then emptied
//
// The path is made whole first (a relative one from the current folder,
// ".." taken off by its name); its drive or share is opened by its path,
// and each folder after it by its own name relative to the handle of the
// one before it (NtCreateFile with RootDirectory, as the install reaches
// the Arduino folder), as itself: a junction, symbolic link or other name
// surrogate on the way is refused, never followed. A reparse point that is
// no link (a cloud file placeholder) is opened as the system resolves it.

#include "cli/log_file.h"

#include <fcntl.h>
#include <io.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>
#include <winternl.h>

#include "install/folder_below.h"
#include "install/last_error.h"

// NtCreateFile's values used here (winternl.h leaves some out).
static const ULONG OPEN_EXISTING_NAME = 1;   // FILE_OPEN
static const ULONG OPEN_OR_CREATE_NAME = 3;  // FILE_OPEN_IF
static const ULONG NAME_IS_FOLDER = 0x1;     // FILE_DIRECTORY_FILE
static const ULONG NAME_IS_NO_FOLDER = 0x40; // FILE_NON_DIRECTORY_FILE
static const DWORD ANY_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Splits `path` into its start (a drive "C:/" or a share "//server/share/")
// and its names, a relative path taken from the current folder.
// @returns 0, or -1 if it has no start or goes above it
static int split_path(const char *path, std::string *start, std::vector<std::string> *names) {
  std::string whole = path;
  for (char &c : whole)
    if (c == '\\')
      c = '/';
  int absolute =
      (whole.size() >= 3 && whole[1] == ':' && whole[2] == '/') || whole.compare(0, 2, "//") == 0;
  if (!absolute) {
    char current[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length == 0 || length >= sizeof current)
      return -1;
    std::string folder = current;
    for (char &c : folder)
      if (c == '\\')
        c = '/';
    // "/x" is below the current drive's root; "C:x" is no path of ours.
    whole = whole[0] == '/' ? folder.substr(0, 2) + whole : folder + "/" + whole;
  }
  int drive = whole.size() >= 3 && whole[1] == ':' && whole[2] == '/';
  if (!drive && whole.compare(0, 2, "//") != 0)
    return -1;
  size_t start_end = 3; // after "C:/"
  if (!drive) {
    size_t server = whole.find('/', 2);
    size_t share = server == std::string::npos ? server : whole.find('/', server + 1);
    if (share == std::string::npos)
      return -1;
    start_end = share + 1;
  }
  *start = whole.substr(0, start_end);
  size_t at = start_end;
  while (at <= whole.size()) {
    size_t slash = whole.find('/', at);
    if (slash == std::string::npos)
      slash = whole.size();
    std::string name = whole.substr(at, slash - at);
    at = slash + 1;
    if (name.empty() || name == ".")
      continue;
    if (name == "..") {
      if (names->empty())
        return -1;
      names->pop_back();
      continue;
    }
    names->push_back(name);
  }
  return 0;
}

// @returns 1 if the open `handle` is a junction, symbolic link or other
// name surrogate, else 0
static int is_link(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return 1;
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

// @returns 1 if the open `handle` is a reparse point of any kind, else 0
static int is_reparse_point(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens the folder `name` in the open folder `dir`, a reparse point there
// as itself when `as_itself`.
// @returns its handle, or INVALID_HANDLE_VALUE
static HANDLE open_folder_in(HANDLE dir, const std::string &name, int as_itself) {
  intptr_t opened =
      open_name_in((intptr_t)dir, name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                   ANY_SHARING, OPEN_EXISTING_NAME, NAME_IS_FOLDER, as_itself);
  return opened == -1 ? INVALID_HANDLE_VALUE : (HANDLE)opened;
}

// Opens the folder of the log: from the start of `path`, each folder by
// its name in the one before it, none of them a link.
// @returns the open folder with the log's own name in *name, or
// INVALID_HANDLE_VALUE (reason in last_error)
static HANDLE open_log_folder(const char *path, std::string *name) {
  std::string start;
  std::vector<std::string> names;
  if (split_path(path, &start, &names) != 0 || names.empty()) {
    set_error("Unable to write the log file \"%s\".", path);
    return INVALID_HANDLE_VALUE;
  }
  *name = names.back();
  names.pop_back();
  HANDLE dir = CreateFileA(start.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, ANY_SHARING,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (dir == INVALID_HANDLE_VALUE) {
    set_error("Unable to write the log file \"%s\": \"%s\" cannot be opened.", path, start.c_str());
    return INVALID_HANDLE_VALUE;
  }
  for (const std::string &folder : names) {
    HANDLE next = open_folder_in(dir, folder, 1);
    if (next != INVALID_HANDLE_VALUE && is_reparse_point(next) && !is_link(next)) {
      // No link (a cloud file placeholder): opened as the system resolves it.
      CloseHandle(next);
      next = open_folder_in(dir, folder, 0);
    }
    CloseHandle(dir);
    if (next == INVALID_HANDLE_VALUE) {
      set_error("Unable to write the log file \"%s\": its folder \"%s\" cannot be opened.", path,
                folder.c_str());
      return INVALID_HANDLE_VALUE;
    }
    if (is_link(next)) {
      CloseHandle(next);
      set_error("The log file \"%s\" is reached through the link \"%s\", which the installer "
                "does not follow.  Name the log's folder without it.",
                path, folder.c_str());
      return INVALID_HANDLE_VALUE;
    }
    dir = next;
  }
  return dir;
}

FILE *create_log_file(const char *path) {
  std::string name;
  HANDLE dir = open_log_folder(path, &name);
  if (dir == INVALID_HANDLE_VALUE)
    return NULL;
  intptr_t opened = open_name_in((intptr_t)dir, name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ, OPEN_OR_CREATE_NAME, NAME_IS_NO_FOLDER, 1);
  CloseHandle(dir);
  HANDLE handle = opened == -1 ? INVALID_HANDLE_VALUE : (HANDLE)opened;
  if (handle == INVALID_HANDLE_VALUE) {
    set_error("Unable to write the log file \"%s\".", path);
    return NULL;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const char *refusal = NULL;
  if (!GetFileInformationByHandle(handle, &info) || GetFileType(handle) != FILE_TYPE_DISK)
    refusal = "The log file \"%s\" is not a plain file.";
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    refusal = "The log file \"%s\" is a link, which the installer does not follow.";
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    refusal = "The log file \"%s\" is not a plain file.";
  else if (info.nNumberOfLinks != 1)
    refusal = "The log file \"%s\" has more than one hard link, so the installer leaves it alone.";
  else if (!SetEndOfFile(handle))
    refusal = "Unable to write the log file \"%s\".";
  int fd = refusal ? -1 : _open_osfhandle((intptr_t)handle, _O_WRONLY | _O_BINARY);
  FILE *file = fd >= 0 ? _fdopen(fd, "wb") : NULL;
  if (file)
    return file;
  if (fd >= 0)
    _close(fd);
  else
    CloseHandle(handle);
  set_error(refusal ? refusal : "Unable to write the log file \"%s\".", path);
  return NULL;
}
