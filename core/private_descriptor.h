// private_descriptor.h -- a security descriptor for what only the installing user may open

#ifndef PELLIXKIT_CORE_PRIVATE_DESCRIPTOR_H
#define PELLIXKIT_CORE_PRIVATE_DESCRIPTOR_H

#include <windows.h>

// A protected DACL (nothing inherited from the folder the object is made
// in) granting full access to the user of this process, Administrators and
// SYSTEM, and to nobody else. `inheritance` is each entry's SDDL flags:
// L"OICI" for a folder whose files take the same entries, L"" for a file.
// @returns a descriptor to free with LocalFree, or null (the reason in
// GetLastError)
PSECURITY_DESCRIPTOR private_descriptor(const wchar_t *inheritance);

#endif
