// WProgram.h -- everything a sketch sees on Pellix 3 boards
#ifndef WProgram_h
#define WProgram_h

#include "core_pins.h"
#include "mk20dx128.h"
#include "pins_arduino.h"
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
#include "elapsedMillis.h"
#include "usb_serial.h"
#endif

#endif
