// wiring.h -- pin, timing and interrupt functions of the AVR Pellix core
#ifndef Wiring_h
#define Wiring_h

#include <avr/io.h>
#include <stdint.h>

// Declares the core's pin and timing calls, with C linkage so that C++ sketches can link to
// functions compiled as C.
#define HIGH 0x1
#define LOW 0x0
#define INPUT 0x0
#define OUTPUT 0x1
#define INPUT_PULLUP 0x2

#ifdef __cplusplus
extern "C" {
#endif

void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t val);
uint8_t digitalRead(uint8_t pin);
int analogRead(uint8_t pin);
void analogWrite(uint8_t pin, int val);
unsigned long millis(void);
unsigned long micros(void);
// Waits by polling millis, so it needs interrupts on for the count to advance.
void delay(unsigned long ms);
void delayMicroseconds(unsigned int us);

#ifdef __cplusplus
}
#endif

#endif
