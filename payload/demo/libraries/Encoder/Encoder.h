// Encoder.h -- count pulses from quadrature rotary encoders
#ifndef Encoder_h_
#define Encoder_h_

#include "utility/direct_pin_read.h"
#include <Arduino.h>

// Tracks a signed position by comparing successive pin readings; read() does the sampling, so
// movement is counted only when it is called.
class Encoder {
public:
  Encoder(uint8_t pin1, uint8_t pin2);
  int32_t read();
  void write(int32_t p);

private:
  IO_REG_TYPE *pin1_register, *pin2_register;
  IO_REG_TYPE pin1_bitmask, pin2_bitmask;
  uint8_t state;
  int32_t position;
  void update();
};

#endif
