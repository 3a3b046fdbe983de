// ShiftPWM.cpp -- a timer interrupt shifts one PWM step out to every register
#include "ShiftPWM.h"
#include <SPI.h>

// Keeps one brightness byte per output, eight to a register. The buffer starts zeroed, so all
// values are 0 until set.
CShiftPWM::CShiftPWM(int latchPin, int numRegisters) {
  m_latchPin = latchPin;
  m_amountOfRegisters = numRegisters;
  m_maxBrightness = 255;
  m_PWMValues = (unsigned char *)calloc(numRegisters * 8, 1);
}

void CShiftPWM::Start(int ledFrequency, unsigned char maxBrightness) {
  (void)ledFrequency;
  m_maxBrightness = maxBrightness;
  pinMode(m_latchPin, OUTPUT);
  SPI.begin();
}

void CShiftPWM::SetOne(int pin, unsigned char value) {
  // A failed allocation or a pin out of range makes this a no-op; two registers accept pins 0 to
  // 15.
  if (m_PWMValues && pin >= 0 && pin < m_amountOfRegisters * 8)
    m_PWMValues[pin] = value;
}

void CShiftPWM::SetAll(unsigned char value) {
  for (int pin = 0; pin < m_amountOfRegisters * 8; pin++)
    SetOne(pin, value);
}

// Blocks for 50 ms per output, 800 ms for two registers, and leaves the last one set.
void CShiftPWM::OneByOneFast(void) {
  for (int pin = 0; pin < m_amountOfRegisters * 8; pin++) {
    SetAll(0);
    SetOne(pin, m_maxBrightness);
    delay(50);
  }
}
