// OneWire.h -- Dallas/Maxim 1-Wire bus: temperature sensors, ID chips, iButtons
#ifndef OneWire_h
#define OneWire_h

#include <inttypes.h>

class OneWire {
public:
  OneWire(uint8_t pin);
  uint8_t reset(void); // 1 when a device answered with a presence pulse
  void write(uint8_t v, uint8_t power = 0);
  uint8_t read(void);
  void select(const uint8_t rom[8]);
  void skip(void);
  uint8_t search(uint8_t *newAddr);
  void reset_search(void);
  static uint8_t crc8(const uint8_t *addr, uint8_t len);

private:
  uint8_t pin;
  void write_bit(uint8_t v);
  uint8_t read_bit(void);
};

#endif
