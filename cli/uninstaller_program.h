// uninstaller_program.h -- the uninstaller's bytes, carried by both installing programs
//
// The build makes the uninstaller first and assembles its stripped file
// into the installers (uninstaller_program.S.in, with .incbin), as the
// payload's files are.

#ifndef PELLIXKIT_CLI_UNINSTALLER_PROGRAM_H
#define PELLIXKIT_CLI_UNINSTALLER_PROGRAM_H

extern "C" {
extern const unsigned char uninstaller_program[];     // its first byte
extern const unsigned char uninstaller_program_end[]; // just past its last byte
}

#endif
