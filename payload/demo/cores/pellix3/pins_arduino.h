// pins_arduino.h -- board pin names for Pellix 3 boards
#ifndef pins_macros_for_arduino_compatibility_h
#define pins_macros_for_arduino_compatibility_h

#include <stdint.h>

// Maps names to plain pin numbers: analog A0 to A3 follow on as 14 to 17, above the SPI pins 10 to
// 13.
const static uint8_t A0 = 14;
const static uint8_t A1 = 15;
const static uint8_t A2 = 16;
const static uint8_t A3 = 17;
const static uint8_t SS = 10;
const static uint8_t MOSI = 11;
const static uint8_t MISO = 12;
const static uint8_t SCK = 13;

#endif
