// unpacking.h -- what payload_open asks of the unpacking of the install frame

#ifndef PELLIXKIT_PAYLOAD_UNPACKING_H
#define PELLIXKIT_PAYLOAD_UNPACKING_H

// Takes the memory the unpacking of the packed table's install frame needs
// (the decoder, its window and the ring), once, before the program grows:
// a 32-bit program that first loads the driver installer's libraries may
// find no room for a window of megabytes later.
// @returns 0, or -1 if memory is short
int prepare_unpacking(void);

#endif
