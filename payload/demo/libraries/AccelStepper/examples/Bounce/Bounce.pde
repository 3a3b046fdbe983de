// Bounce: turns the motor back and forth between -500 and +500 steps,
// slowing down before each end.
#include <AccelStepper.h>

AccelStepper stepper;

void setup() {
  stepper.setMaxSpeed(100);
  stepper.setAcceleration(20);
  stepper.moveTo(500);
}

void loop() {
  if (stepper.distanceToGo() == 0)
    stepper.moveTo(-stepper.currentPosition());
  stepper.run();
}
