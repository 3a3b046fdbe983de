/* stack_buffer.c -- a tiny program with a buffer on its stack, which the
   stack protector guards: check_windows_program_test.sh's fixture. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  char name[16];
  strncpy(name, argc > 0 ? argv[0] : "", sizeof name - 1);
  name[sizeof name - 1] = '\0';
  puts(name);
  return 0;
}
