// private-descriptor-win32.cc -- the installing user's SID in a protected DACL, through SDDL

#include "core/private_descriptor.h"

#include <sddl.h>
#include <stdio.h>

// Turns the SID in the process token into SDDL text, which Windows parses into the descriptor;
// failure at any of these steps gives null.
PSECURITY_DESCRIPTOR private_descriptor(const wchar_t *inheritance) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return NULL;
  // Windows writes the SID behind the TOKEN_USER that points to it, so the buffer needs room for
  // both.
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } owner;
  DWORD got = 0;
  BOOL known = GetTokenInformation(token, TokenUser, &owner, sizeof owner, &got);
  CloseHandle(token);
  wchar_t *sid = NULL;
  if (!known || !ConvertSidToStringSidW(owner.user.User.Sid, &sid))
    return NULL;
  wchar_t sddl[256];
  _snwprintf(sddl, 256, L"D:P(A;%ls;FA;;;%ls)(A;%ls;FA;;;BA)(A;%ls;FA;;;SY)", inheritance, sid,
             inheritance, inheritance);
  // _snwprintf leaves out the terminator when the text fills the array.
  sddl[255] = 0;
  LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = NULL;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                            NULL))
    return NULL;
  return descriptor;
}
