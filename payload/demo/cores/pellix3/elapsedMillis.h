// elapsedMillis.h -- a variable that counts up by itself, in milliseconds
#ifndef elapsedMillis_h
#define elapsedMillis_h

#include "core_pins.h"

class elapsedMillis {
private:
  unsigned long ms;

public:
  elapsedMillis(void) { ms = millis(); }
  elapsedMillis(unsigned long val) { ms = millis() - val; }
  operator unsigned long() const { return millis() - ms; }
  elapsedMillis &operator=(unsigned long val) {
    ms = millis() - val;
    return *this;
  }
};

#endif
