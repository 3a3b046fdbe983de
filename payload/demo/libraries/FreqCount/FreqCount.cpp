// FreqCount.cpp -- a hardware counter counts the pulses, a timer opens the gate
#include "FreqCount.h"
#include "util/FreqCountTimers.h"

// Holds the measurement state at file scope, shared by the static methods. A caller polls
// available(), then read() takes the count and clears the flag.
static uint16_t count_msw;
static uint32_t count_prev;
static volatile uint32_t count_output;
static volatile uint8_t count_ready;
static uint16_t gate_length;
static uint16_t gate_index;

void FreqCountClass::begin(uint16_t msec) {
  if (msec < 1)
    return;
  // Old state is cleared before the timer and counter start.
  gate_index = 0;
  count_msw = 0;
  count_prev = 0;
  count_ready = 0;
  counter_init();
  gate_length = timer_init(msec);
  timer_start();
  counter_start();
}

uint8_t FreqCountClass::available(void) {
  return count_ready;
}

uint32_t FreqCountClass::read(void) {
  uint32_t count;
  // Interrupts stay off so that the count and its flag are handled as one.
  noInterrupts();
  count = count_output;
  count_ready = 0;
  interrupts();
  return count;
}

void FreqCountClass::end(void) {
  timer_shutdown();
  counter_shutdown();
}

FreqCountClass FreqCount;
