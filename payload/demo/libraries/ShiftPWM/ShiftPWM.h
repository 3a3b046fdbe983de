// ShiftPWM.h -- software PWM on the outputs of chained 74HC595 shift registers
#ifndef ShiftPWM_H
#define ShiftPWM_H

#include <Arduino.h>

class CShiftPWM {
public:
  CShiftPWM(int latchPin, int numRegisters);
  void Start(int ledFrequency, unsigned char maxBrightness);
  void SetOne(int pin, unsigned char value);
  void SetAll(unsigned char value);
  void OneByOneFast(void);

private:
  int m_latchPin;
  int m_amountOfRegisters;
  unsigned char m_maxBrightness;
  unsigned char *m_PWMValues;
};

#endif
