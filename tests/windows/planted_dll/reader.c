/* reader.c -- asks a window for its client area's IAccessible and name, as
   a screen reader does first: the window's program loads oleacc.dll then.
   Usage: reader.exe TITLE (UTF-8). Prints the client area's name.
   Exit status: 0 when the window answered, 1 if not. */
#define COBJMACROS
#include <windows.h>

#include <oleacc.h>
#include <stdio.h>

/* IAccessible's interface ID, spelt out: taken from liboleacc it can
   resolve to an import thunk instead of the GUID. */
static const GUID accessible_iid = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

int main(int argc, char **argv) {
  wchar_t title[256];
  HWND window = NULL;
  IAccessible *client = NULL;
  VARIANT self;
  BSTR name = NULL;
  HRESULT result;
  int tries;
  if (argc != 2 || !MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, title, 256))
    return 1;
  for (tries = 0; tries < 600 && !(window = FindWindowW(NULL, title)); tries++)
    Sleep(100);
  CoInitialize(NULL);
  if (!window ||
      AccessibleObjectFromWindow(window, OBJID_CLIENT, &accessible_iid, (void **)&client) != S_OK)
    return 1;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  result = IAccessible_get_accName(client, self, &name);
  printf("%ls\n", name ? name : L"");
  SysFreeString(name);
  IAccessible_Release(client);
  return result == S_OK ? 0 : 1;
}
