// TimeSerial: set the clock by sending "T" followed by the Unix time,
// for example T1451606400, then watch it tick.
#include <Time.h>

void setup() {
  Serial.begin(9600);
}

void loop() {
  if (Serial.available() && Serial.read() == 'T') {
    setTime(Serial.parseInt());
  }
  Serial.print(hour());
  Serial.print(":");
  Serial.print(minute());
  Serial.print(":");
  Serial.println(second());
  delay(1000);
}
