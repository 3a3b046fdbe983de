// ShiftPWM_Example1: lights the LEDs of two 74HC595 registers one by one.
#include <SPI.h>
#include <ShiftPWM.h>

CShiftPWM ShiftPWM(8, 2);

void setup() {
  ShiftPWM.Start(75, 255);
}

void loop() {
  ShiftPWM.OneByOneFast();
}
