// FreqCountTimers.h -- which counter and gate timer each board uses
#ifndef FreqCountTimers_h_
#define FreqCountTimers_h_

static inline void counter_init(void) {}
static inline void counter_start(void) {}
static inline void counter_shutdown(void) {}
static inline uint16_t timer_init(uint16_t msec) {
  return msec;
}
static inline void timer_start(void) {}
static inline void timer_shutdown(void) {}

#endif
