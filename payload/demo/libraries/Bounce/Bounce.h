// Bounce.h -- debounce a pushbutton or mechanical switch
#ifndef Bounce_h
#define Bounce_h

#include <inttypes.h>

class Bounce {
public:
  Bounce(uint8_t pin, unsigned long interval_millis);
  int update(); // 1 when the debounced state changed
  int read();
  int risingEdge();
  int fallingEdge();

private:
  unsigned long previous_millis, interval_millis;
  uint8_t state;
  uint8_t pin;
  uint8_t stateChanged;
};

#endif
