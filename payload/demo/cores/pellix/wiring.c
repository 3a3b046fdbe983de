// wiring.c -- timer 0 overflow keeps the millisecond count for millis()
#include "wiring.h"
#include <avr/interrupt.h>

volatile unsigned long timer0_millis = 0;

ISR(TIMER0_OVF_vect) {
  timer0_millis++;
}

unsigned long millis(void) {
  unsigned long m;
  uint8_t oldSREG = SREG;
  cli(); // the count is four bytes: read it with interrupts off
  m = timer0_millis;
  SREG = oldSREG;
  return m;
}

void delay(unsigned long ms) {
  unsigned long start = millis();
  while (millis() - start < ms)
    ;
}
