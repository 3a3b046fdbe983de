// AccelStepper.cpp -- speed is recomputed after every step from the distance left
#include "AccelStepper.h"

// Moves a four-wire stepper by polling: moveTo() and move() only store a target, and run() makes
// the steps towards it. Each step sets the pins, then derives the wait before the next one from
// the distance.
AccelStepper::AccelStepper(uint8_t interface, uint8_t pin1, uint8_t pin2, uint8_t pin3,
                           uint8_t pin4) {
  _interface = interface;
  _pin[0] = pin1;
  _pin[1] = pin2;
  _pin[2] = pin3;
  _pin[3] = pin4;
  _currentPos = _targetPos = 0;
  _speed = 0.0;
  _maxSpeed = 1.0;
  _acceleration = 1.0;
  _stepInterval = 0;
  _lastStepTime = 0;
  for (int i = 0; i < 4; i++)
    pinMode(_pin[i], OUTPUT);
}

void AccelStepper::moveTo(long absolute) {
  _targetPos = absolute;
}

void AccelStepper::move(long relative) {
  moveTo(_currentPos + relative);
}

long AccelStepper::distanceToGo() {
  return _targetPos - _currentPos;
}

long AccelStepper::currentPosition() {
  return _currentPos;
}

void AccelStepper::setMaxSpeed(float speed) {
  _maxSpeed = speed;
}

// Zero and negative values are ignored, which keeps the square root in run() real.
void AccelStepper::setAcceleration(float acceleration) {
  if (acceleration > 0.0)
    _acceleration = acceleration;
}

boolean AccelStepper::run() {
  long distance = distanceToGo();
  if (distance == 0 && _speed == 0.0)
    return false;
  unsigned long now = micros();
  // An interval of 0 lets the first step go out at once.
  if (_stepInterval && now - _lastStepTime < _stepInterval)
    return true;
  _currentPos += distance > 0 ? 1 : -1;
  step(_currentPos);
  _lastStepTime = now;
  // With acceleration 100 and distance 50 this gives 100 steps per second, so the interval is
  // 10000 microseconds unless _maxSpeed is lower.
  float target = sqrt(2.0 * _acceleration * abs(distance));
  _speed = target < _maxSpeed ? target : _maxSpeed;
  _stepInterval = _speed > 0.0 ? (unsigned long)(1000000.0 / _speed) : 0;
  return distanceToGo() != 0;
}

void AccelStepper::step(long step) {
  static const uint8_t pattern[4] = {0b0101, 0b0110, 0b1010, 0b1001};
  // The mask also wraps negative positions: -1 & 3 is 3.
  uint8_t bits = pattern[step & 3];
  for (int i = 0; i < 4; i++)
    digitalWrite(_pin[i], (bits >> i) & 1);
}
