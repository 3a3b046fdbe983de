// Servo.cpp -- one timer compare interrupt walks through the attached servos
#include "Servo.h"
#include <Arduino.h>

// Keeps one pulse width per servo in a shared table and one bit per servo in a mask of the active
// ones. The constructor hands out the slot, attach sets its bit, detach clears it, and the write
// and read methods go through the same slot.
static volatile uint16_t pulse_ticks[MAX_SERVOS];
static volatile uint32_t servo_active_mask = 0;
static uint8_t servo_count = 0;

Servo::Servo() {
  // Slots are never given back; once they run out, 255 marks an object whose attach returns 0 and
  // whose writes do nothing.
  servoIndex = servo_count < MAX_SERVOS ? servo_count++ : 255;
  min_ticks = MIN_PULSE_WIDTH;
  max_ticks = MAX_PULSE_WIDTH;
}

uint8_t Servo::attach(int pin) {
  return attach(pin, MIN_PULSE_WIDTH, MAX_PULSE_WIDTH);
}

uint8_t Servo::attach(int pin, int min, int max) {
  if (servoIndex >= MAX_SERVOS)
    return 0;
  pinMode(pin, OUTPUT);
  min_ticks = min;
  max_ticks = max;
  // The width is set before the mask bit, so an active slot already holds a valid pulse.
  pulse_ticks[servoIndex] = DEFAULT_PULSE_WIDTH;
  servo_active_mask |= (1UL << servoIndex);
  return servoIndex;
}

void Servo::detach() {
  if (servoIndex < MAX_SERVOS)
    servo_active_mask &= ~(1UL << servoIndex);
}

void Servo::write(int value) {
  if (value < 200) {
    if (value < 0)
      value = 0;
    if (value > 180)
      value = 180;
    value = map(value, 0, 180, min_ticks, max_ticks);
  }
  writeMicroseconds(value);
}

void Servo::writeMicroseconds(int value) {
  if (servoIndex >= MAX_SERVOS)
    return;
  if (value < min_ticks)
    value = min_ticks;
  if (value > max_ticks)
    value = max_ticks;
  pulse_ticks[servoIndex] = value;
}

int Servo::read() {
  // The added 1 offsets the rounding down in map, so an angle that was written reads back
  // unchanged more often.
  return map(readMicroseconds() + 1, min_ticks, max_ticks, 0, 180);
}

int Servo::readMicroseconds() {
  return servoIndex < MAX_SERVOS ? pulse_ticks[servoIndex] : 0;
}

bool Servo::attached() {
  return servoIndex < MAX_SERVOS && (servo_active_mask & (1UL << servoIndex));
}
