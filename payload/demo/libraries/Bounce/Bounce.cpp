// Bounce.cpp -- a reading counts only once it has been stable for the interval
#include "Bounce.h"
#include <Arduino.h>

// Samples the pin in update(), which the sketch must call repeatedly; the other methods only
// report what the last call found.
Bounce::Bounce(uint8_t pin, unsigned long interval_millis) {
  this->pin = pin;
  this->interval_millis = interval_millis;
  previous_millis = millis();
  state = digitalRead(pin);
  stateChanged = 0;
}

int Bounce::update() {
  uint8_t newState = digitalRead(pin);
  stateChanged = 0;
  // Time counts from the last accepted change: with interval 10 and a change at 100, a differing
  // reading counts from 110.
  if (newState != state && millis() - previous_millis >= interval_millis) {
    previous_millis = millis();
    state = newState;
    stateChanged = 1;
  }
  return stateChanged;
}

int Bounce::read() {
  return state;
}

int Bounce::risingEdge() {
  return stateChanged && state;
}

int Bounce::fallingEdge() {
  return stateChanged && !state;
}
