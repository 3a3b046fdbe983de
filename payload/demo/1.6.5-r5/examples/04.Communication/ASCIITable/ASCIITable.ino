/*
  ASCII table
  Prints byte values in all possible formats, from 33 to 126.
 */

void setup() {
  Serial.begin(9600);
  while (!Serial) ;  // wait for the USB serial port to open
  Serial.println("ASCII Table ~ Character Map");
}

int thisByte = 33;

void loop() {
  Serial.write(thisByte);
  Serial.print(", dec: ");
  Serial.print(thisByte);
  Serial.print(", hex: ");
  Serial.print(thisByte, HEX);
  Serial.print(", bin: ");
  Serial.println(thisByte, BIN);
  if (thisByte == 126) {
    while (true) ;
  }
  thisByte++;
}
