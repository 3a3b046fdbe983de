// main.cpp -- sketch entry point for the AVR Pellix core
#include "Arduino.h"

extern void setup(void);
extern void loop(void);
extern "C" void _init_Pellix_USB(void);

int main(void) {
  _init_Pellix_USB();
  sei();
  setup();
  for (;;) {
    loop();
  }
}
