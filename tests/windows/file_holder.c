/* file_holder.c -- holds a file open the way a running Java holds the jars
 * on its class path: read access, sharing read and write but not delete, so
 * that no other process may delete, rename or replace the file meanwhile.
 * With --share=read it shares reading only, with --share=none nothing, as
 * any program that may read the file or folder can (a folder is held as a
 * file is).
 * Once it holds the file it creates READY_FILE, for a script to wait on,
 * then keeps the file SECONDS seconds (0: until it is killed) and ends with 0.
 * With PROGRAM (an executable's name, such as pellixkit-install.exe), the
 * SECONDS count from when a process of that name is first seen, looked for
 * every 10 ms for up to 2 minutes: the hold then ends at the same point of
 * that program's run however long Wine took to start it.
 * Usage: file_holder.exe [--share=read|none] PATH SECONDS READY_FILE [PROGRAM]
 * Exit status: 0 after holding the file, 1 if it could not be opened, the
 * ready file not made or PROGRAM never seen, 2 on bad usage. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include <tlhelp32.h>

/* @returns whether a process runs whose executable is named `name` */
static int program_runs(const wchar_t *name) {
  PROCESSENTRY32W entry;
  int found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return 0;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry))
    found = _wcsicmp(entry.szExeFile, name) == 0;
  CloseHandle(snapshot);
  return found;
}

int wmain(int argc, wchar_t **argv) {
  HANDLE held, ready;
  wchar_t *end;
  unsigned long seconds;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

  if (argc > 1 && wcsncmp(argv[1], L"--share=", 8) == 0) {
    if (wcscmp(argv[1] + 8, L"read") == 0)
      sharing = FILE_SHARE_READ;
    else if (wcscmp(argv[1] + 8, L"none") == 0)
      sharing = 0;
    else
      argc = 0; /* bad usage */
    argc--;
    argv++;
  }
  if (argc != 4 && argc != 5) {
    fprintf(stderr,
            "usage: file_holder.exe [--share=read|none] PATH SECONDS READY_FILE [PROGRAM]\n");
    return 2;
  }
  seconds = wcstoul(argv[2], &end, 10);
  if (*argv[2] == L'\0' || *end != L'\0' || seconds > 86400) {
    fprintf(stderr, "file_holder: SECONDS must be a number of seconds up to 86400\n");
    return 2;
  }
  /* Backup semantics let a folder be opened too. */
  held = CreateFileW(argv[1], GENERIC_READ, sharing, NULL, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "file_holder: cannot open \"%ls\" (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  /* Made only now, so that a script that sees it knows the file is held. */
  ready = CreateFileW(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (ready == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "file_holder: cannot create \"%ls\" (error %lu)\n", argv[3], GetLastError());
    CloseHandle(held);
    return 1;
  }
  CloseHandle(ready);
  if (argc == 5) {
    int tries = 0;
    while (!program_runs(argv[4])) {
      if (++tries == 12000) {
        fprintf(stderr, "file_holder: no process \"%ls\" within 2 minutes\n", argv[4]);
        CloseHandle(held);
        return 1;
      }
      Sleep(10);
    }
  }
  Sleep(seconds ? seconds * 1000 : INFINITE);
  CloseHandle(held);
  return 0;
}
