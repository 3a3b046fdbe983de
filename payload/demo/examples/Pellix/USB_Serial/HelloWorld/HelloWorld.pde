// HelloWorld: prints a greeting once a second over USB serial.
// Select "Serial" from the Tools > USB Type menu.

void setup() {
  Serial.begin(9600); // USB is always 12 Mbit/sec, the number is ignored
}

void loop() {
  Serial.println("Hello World");
  delay(1000);
}
