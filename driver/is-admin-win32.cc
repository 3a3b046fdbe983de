// is-admin-win32.cc -- administrator check: an access check against the Administrators group
//
// The group's presence in the token is not enough: a process that was not
// elevated holds it for deny only. So a private security descriptor grants
// access to the Administrators alone, and Windows decides whether the
// caller's token passes.

#include "driver/is_admin.h"

#include <windows.h>

// Private access bits of the descriptor.
enum { ACCESS_READ = 1, ACCESS_WRITE = 2 };

// Everything one check obtains, released by release_check in a fixed order.
struct AdminCheck {
  HANDLE token;                    // the thread's or process's token
  HANDLE impersonation;            // its impersonation duplicate
  PSID admins;                     // the Administrators group's SID
  PSECURITY_DESCRIPTOR descriptor; // granting access to the Administrators alone
  PACL acl;                        // the descriptor's DACL
};

static void release_check(AdminCheck *check) {
  if (check->acl)
    LocalFree(check->acl);
  if (check->descriptor)
    LocalFree(check->descriptor);
  if (check->admins)
    FreeSid(check->admins);
  if (check->impersonation)
    CloseHandle(check->impersonation);
  if (check->token)
    CloseHandle(check->token);
}

// The token that decides: the thread's when it impersonates, else the
// process's; and its impersonation duplicate, which AccessCheck needs.
// @returns 1 if both were obtained, else 0
static int open_tokens(AdminCheck *check) {
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE, TRUE, &check->token)) {
    check->token = NULL;
    if (GetLastError() != ERROR_NO_TOKEN ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &check->token)) {
      check->token = NULL;
      return 0;
    }
  }
  if (!DuplicateToken(check->token, SecurityImpersonation, &check->impersonation)) {
    check->impersonation = NULL;
    return 0;
  }
  return 1;
}

// Builds a descriptor whose DACL grants read and write to the
// Administrators alone, owned by that group.
// @returns 1 if the descriptor is valid, else 0
static int build_descriptor(AdminCheck *check) {
  SID_IDENTIFIER_AUTHORITY nt_authority = {SECURITY_NT_AUTHORITY};
  if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &check->admins)) {
    check->admins = NULL;
    return 0;
  }
  check->descriptor = (PSECURITY_DESCRIPTOR)LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (!check->descriptor)
    return 0;
  if (!InitializeSecurityDescriptor(check->descriptor, SECURITY_DESCRIPTOR_REVISION))
    return 0;
  // The ACL header and one allowed ACE, whose SID replaces its last 4 bytes.
  DWORD acl_size =
      GetLengthSid(check->admins) + sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
  check->acl = (PACL)LocalAlloc(LPTR, acl_size);
  if (!check->acl)
    return 0;
  if (!InitializeAcl(check->acl, acl_size, ACL_REVISION) ||
      !AddAccessAllowedAce(check->acl, ACL_REVISION, ACCESS_READ | ACCESS_WRITE, check->admins) ||
      !SetSecurityDescriptorDacl(check->descriptor, TRUE, check->acl, FALSE))
    return 0;
  // Neither result matters: the access check reads only the DACL.
  SetSecurityDescriptorGroup(check->descriptor, check->admins, FALSE);
  SetSecurityDescriptorOwner(check->descriptor, check->admins, FALSE);
  return IsValidSecurityDescriptor(check->descriptor) ? 1 : 0;
}

int is_admin(void) {
  AdminCheck check = {};
  int granted = 0;
  if (open_tokens(&check) && build_descriptor(&check)) {
    GENERIC_MAPPING mapping = {ACCESS_READ, ACCESS_WRITE, 0, ACCESS_READ | ACCESS_WRITE};
    // Room for the header and one privilege: 20 bytes.
    union {
      PRIVILEGE_SET set;
      BYTE bytes[20];
    } privileges;
    DWORD privileges_length = sizeof privileges.bytes;
    DWORD granted_access = 0;
    BOOL status = FALSE;
    if (AccessCheck(check.descriptor, check.impersonation, ACCESS_READ, &mapping, &privileges.set,
                    &privileges_length, &granted_access, &status) &&
        status)
      granted = 1;
  }
  release_check(&check);
  return granted;
}
