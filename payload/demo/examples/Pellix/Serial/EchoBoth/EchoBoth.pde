// EchoBoth: whatever arrives on the USB serial port is sent out on the
// hardware serial pins, and whatever arrives there goes back to the computer.

HardwareSerial Uart = HardwareSerial();

void setup() {
  Serial.begin(9600);
  Uart.begin(38400);
}

void loop() {
  int incomingByte;

  if (Serial.available() > 0) {
    incomingByte = Serial.read();
    Serial.print("USB received: ");
    Serial.println(incomingByte, DEC);
    Uart.print("USB received:");
    Uart.println(incomingByte, DEC);
  }
  if (Uart.available() > 0) {
    incomingByte = Uart.read();
    Serial.print("UART received: ");
    Serial.println(incomingByte, DEC);
    Uart.print("UART received:");
    Uart.println(incomingByte, DEC);
  }
}
