// Encoder.cpp -- a state machine over the last two readings of both pins
// decides the direction, so contact bounce that does not finish a step is ignored
#include "Encoder.h"

Encoder::Encoder(uint8_t pin1, uint8_t pin2) {
  pinMode(pin1, INPUT_PULLUP);
  pinMode(pin2, INPUT_PULLUP);
  pin1_register = PIN_TO_BASEREG(pin1);
  pin1_bitmask = PIN_TO_BITMASK(pin1);
  pin2_register = PIN_TO_BASEREG(pin2);
  pin2_bitmask = PIN_TO_BITMASK(pin2);
  position = 0;
  delayMicroseconds(2000); // let the pull-ups settle before the first reading
  state = DIRECT_PIN_READ(pin1_register, pin1_bitmask) |
          (DIRECT_PIN_READ(pin2_register, pin2_bitmask) << 1);
}

int32_t Encoder::read() {
  noInterrupts();
  update();
  int32_t ret = position;
  interrupts();
  return ret;
}

void Encoder::write(int32_t p) {
  noInterrupts();
  position = p;
  interrupts();
}

void Encoder::update() {
  uint8_t s = state & 3;
  if (DIRECT_PIN_READ(pin1_register, pin1_bitmask))
    s |= 4;
  if (DIRECT_PIN_READ(pin2_register, pin2_bitmask))
    s |= 8;
  switch (s) {
  case 1:
  case 7:
  case 8:
  case 14:
    position++;
    break;
  case 2:
  case 4:
  case 11:
  case 13:
    position--;
    break;
  case 3:
  case 12:
    position += 2;
    break;
  case 6:
  case 9:
    position -= 2;
    break;
  }
  state = s >> 2;
}
