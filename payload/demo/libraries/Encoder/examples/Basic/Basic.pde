// Basic: prints the encoder position whenever it changes.
#include <Encoder.h>

Encoder myEnc(5, 6);
long oldPosition = -999;

void setup() {
  Serial.begin(9600);
}

void loop() {
  long newPosition = myEnc.read();
  if (newPosition != oldPosition) {
    oldPosition = newPosition;
    Serial.println(newPosition);
  }
}
