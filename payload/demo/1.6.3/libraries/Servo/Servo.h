// Servo.h -- drive up to 12 hobby servos from one timer, Pellixkit for Arduino 1.6.3
#ifndef Servo_h
#define Servo_h

#include <inttypes.h>

#define MIN_PULSE_WIDTH 544      // shortest pulse sent to a servo
#define MAX_PULSE_WIDTH 2400     // longest pulse sent to a servo
#define DEFAULT_PULSE_WIDTH 1500 // pulse sent when attached
#define MAX_SERVOS 12

class Servo {
public:
  Servo();
  uint8_t attach(int pin);
  uint8_t attach(int pin, int min, int max);
  void detach();
  void write(int value); // degrees, or microseconds when above 200
  void writeMicroseconds(int value);
  int read();
  int readMicroseconds();
  bool attached();

private:
  uint8_t servoIndex;
  uint16_t min_ticks;
  uint16_t max_ticks;
};

#endif
