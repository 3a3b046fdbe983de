// Simple: types a line of text, with a count, every five seconds.
// Select "Keyboard + Mouse + Joystick" from the Tools > USB Type menu.

int count = 0;

void setup() {
  delay(1000);
}

void loop() {
  Keyboard.print("Hello World ");
  Keyboard.println(count);
  count = count + 1;
  delay(5000);
}
