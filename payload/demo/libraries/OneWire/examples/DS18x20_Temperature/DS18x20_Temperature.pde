// DS18x20_Temperature: reads one DS18B20 sensor on pin 10 every second.
#include <OneWire.h>

OneWire ds(10);

void setup() {
  Serial.begin(9600);
}

void loop() {
  byte data[9];

  ds.reset();
  ds.skip();
  ds.write(0x44, 1); // start conversion, with parasite power on
  delay(1000);
  ds.reset();
  ds.skip();
  ds.write(0xBE); // read scratchpad
  for (int i = 0; i < 9; i++)
    data[i] = ds.read();
  int16_t raw = (data[1] << 8) | data[0];
  Serial.print("Temperature = ");
  Serial.print((float)raw / 16.0);
  Serial.println(" Celsius");
}
