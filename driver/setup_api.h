// setup_api.h -- the Windows device-setup operations the driver code uses
//
// The driver logic reaches Windows only through these names. On Windows they
// are the system's own (two of them loaded from the system folder by
// setup-api-win32.cc); elsewhere this header declares the same names and
// setup-api-posix.cc answers them from a simulated system, so the logic runs
// and is tested unchanged.

#ifndef PELLIXKIT_DRIVER_SETUP_API_H
#define PELLIXKIT_DRIVER_SETUP_API_H

#ifdef _WIN32

#include <windows.h>

#include <cfgmgr32.h>
#include <newdev.h>
#include <regstr.h>
#include <setupapi.h>

// newdev.dll and cfgmgr32.dll are no KnownDLLs, so they are not imported
// (Windows would look for them beside the program first): the calls go to
// setup-api-win32.cc, which loads them from the system folder.
#define UpdateDriverForPlugAndPlayDevicesA system_update_driver
#define CM_Get_DevNode_Status system_devnode_status
BOOL system_update_driver(HWND hwndParent, const char *HardwareId, const char *FullInfPath,
                          DWORD InstallFlags, BOOL *bRebootRequired);
CONFIGRET system_devnode_status(ULONG *pulStatus, ULONG *pulProblemNumber, DEVINST dnDevInst,
                                ULONG ulFlags);

#else

#include <stdarg.h>
#include <stdint.h>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef uintptr_t ULONG_PTR;
typedef DWORD DEVINST;
typedef DWORD CONFIGRET;
typedef void *HANDLE;
typedef void *HWND;
typedef HANDLE HINF;
typedef HANDLE HDEVINFO;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  unsigned char Data4[8];
};

// Position of one line in an open INF.
struct INFCONTEXT {
  HINF Inf;
  HINF CurrentInf;
  UINT Section;
  UINT Line;
};

// One device of a device information set.
struct SP_DEVINFO_DATA {
  DWORD cbSize; // set by the caller to sizeof(SP_DEVINFO_DATA)
  GUID ClassGuid;
  DEVINST DevInst;
  ULONG_PTR Reserved;
};

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INF_STYLE_WIN4 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_CONFIGFLAGS 0x0000000A
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define CR_SUCCESS 0x00000000
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CONFIGFLAG_REINSTALL 0x00000020
#define ERROR_IN_WOW64 0xE0000235
#define SPOST_NONE 0
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200

HINF SetupOpenInfFileA(const char *FileName, const char *InfClass, DWORD InfStyle, UINT *ErrorLine);
BOOL SetupFindFirstLineA(HINF InfHandle, const char *Section, const char *Key, INFCONTEXT *Context);
BOOL SetupFindNextLine(const INFCONTEXT *ContextIn, INFCONTEXT *ContextOut);
BOOL SetupGetLineTextA(const INFCONTEXT *Context, HINF InfHandle, const char *Section,
                       const char *Key, char *ReturnBuffer, DWORD ReturnBufferSize,
                       DWORD *RequiredSize);
void SetupCloseInfFile(HINF InfHandle);
BOOL SetupGetInfFileListA(const char *DirectoryPath, DWORD InfStyle, char *ReturnBuffer,
                          DWORD ReturnBufferSize, DWORD *RequiredSize);
BOOL SetupCopyOEMInfA(const char *SourceInfFileName, const char *OEMSourceMediaLocation,
                      DWORD OEMSourceMediaType, DWORD CopyStyle, char *DestinationInfFileName,
                      DWORD DestinationInfFileNameSize, DWORD *RequiredSize,
                      char **DestinationInfFileNameComponent);

HDEVINFO SetupDiGetClassDevsA(const GUID *ClassGuid, const char *Enumerator, HWND hwndParent,
                              DWORD Flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                           SP_DEVINFO_DATA *DeviceInfoData);
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA *DeviceInfoData,
                                       DWORD Property, DWORD *PropertyRegDataType,
                                       BYTE *PropertyBuffer, DWORD PropertyBufferSize,
                                       DWORD *RequiredSize);
BOOL SetupDiSetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA *DeviceInfoData,
                                       DWORD Property, const BYTE *PropertyBuffer,
                                       DWORD PropertyBufferSize);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
CONFIGRET CM_Get_DevNode_Status(ULONG *pulStatus, ULONG *pulProblemNumber, DEVINST dnDevInst,
                                ULONG ulFlags);
BOOL UpdateDriverForPlugAndPlayDevicesA(HWND hwndParent, const char *HardwareId,
                                        const char *FullInfPath, DWORD InstallFlags,
                                        BOOL *bRebootRequired);

DWORD FormatMessageA(DWORD dwFlags, const void *lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     char *lpBuffer, DWORD nSize, va_list *Arguments);
DWORD GetTempPathA(DWORD nBufferLength, char *lpBuffer);
DWORD GetLastError(void);

#endif

#endif
