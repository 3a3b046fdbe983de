// Basic: moves the joystick axes with two potentiometers and presses
// button 1 while pin 0 is grounded.

void setup() {
  pinMode(0, INPUT_PULLUP);
}

void loop() {
  Joystick.X(analogRead(0));
  Joystick.Y(analogRead(1));
  Joystick.button(1, digitalRead(0) == LOW);
  delay(50);
}
