// AccelStepper.h -- stepper motors with acceleration and deceleration
#ifndef AccelStepper_h
#define AccelStepper_h

#include <Arduino.h>

class AccelStepper {
public:
  enum MotorInterfaceType { DRIVER = 1, FULL2WIRE = 2, FULL4WIRE = 4 };

  AccelStepper(uint8_t interface = FULL4WIRE, uint8_t pin1 = 2, uint8_t pin2 = 3, uint8_t pin3 = 4,
               uint8_t pin4 = 5);
  void moveTo(long absolute);
  void move(long relative);
  boolean run(); // call as often as possible: makes at most one step
  void setMaxSpeed(float speed);
  void setAcceleration(float acceleration);
  long distanceToGo();
  long currentPosition();

private:
  void step(long step);
  uint8_t _interface;
  uint8_t _pin[4];
  long _currentPos;
  long _targetPos;
  float _speed;
  float _maxSpeed;
  float _acceleration;
  unsigned long _stepInterval;
  unsigned long _lastStepTime;
};

#endif
