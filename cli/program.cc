// program.cc -- pellixkit-install's entry point

#include "cli/unattended.h"

int main(int argc, char **argv) {
  return unattended_main("pellixkit-install", argc, argv);
}
