// bounce: the LED follows a pushbutton on pin 2, without flicker.
#include <Bounce.h>

Bounce button = Bounce(2, 5);

void setup() {
  pinMode(2, INPUT_PULLUP);
  pinMode(13, OUTPUT);
}

void loop() {
  button.update();
  digitalWrite(13, button.read() == LOW ? HIGH : LOW);
}
