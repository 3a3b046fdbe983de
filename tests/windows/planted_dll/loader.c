/* loader.c -- loads a DLL by bare name through the normal search, as a
   program without a restricted search does: the probes must be caught. */
#include <windows.h>

int main(int argc, char **argv) {
  return argc == 2 && LoadLibraryA(argv[1]) ? 0 : 1;
}
