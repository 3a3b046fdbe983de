// core_pins.h -- pin numbers and the digital I/O functions of Pellix 3
#ifndef _core_pins_h_
#define _core_pins_h_

#include <stdint.h>

// Sets the pin constants and declares the I/O and timing calls, with C linkage for use from both C
// and C++.
#define HIGH 1
#define LOW 0
#define INPUT 0
#define OUTPUT 1
#define INPUT_PULLUP 2
#define LED_BUILTIN 13
#define CORE_NUM_DIGITAL 34
#define CORE_NUM_ANALOG 14

#ifdef __cplusplus
extern "C" {
#endif
void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t val);
uint8_t digitalRead(uint8_t pin);
// Wraps to 0 after about 49.7 days; unsigned differences stay right across one wrap.
uint32_t millis(void);
uint32_t micros(void);
void delay(uint32_t msec);
#ifdef __cplusplus
}
#endif

#endif
