// Arduino.h -- the ARM Cortex-M4 Pellix 3 core, included by every sketch
#ifndef Arduino_h
#define Arduino_h

#include "WProgram.h"

#endif
