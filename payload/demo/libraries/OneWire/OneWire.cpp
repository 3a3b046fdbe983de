// OneWire.cpp -- bit timing by busy waits with interrupts off, as the bus requires
#include "OneWire.h"
#include <Arduino.h>

// Bit-bangs the bus from one pin: reset() starts a transaction, select() or skip() addresses
// devices, and write() and read() move bytes through the bit methods, lowest bit first.
OneWire::OneWire(uint8_t pin) {
  this->pin = pin;
  pinMode(pin, INPUT);
}

uint8_t OneWire::reset(void) {
  noInterrupts();
  pinMode(pin, OUTPUT);
  digitalWrite(pin, LOW);
  delayMicroseconds(480);
  pinMode(pin, INPUT);
  delayMicroseconds(70);
  // A device answers by pulling the line low, hence the inversion.
  uint8_t present = !digitalRead(pin);
  interrupts();
  delayMicroseconds(410);
  return present;
}

void OneWire::write_bit(uint8_t v) {
  noInterrupts();
  pinMode(pin, OUTPUT);
  digitalWrite(pin, LOW);
  // A 1 is a short low pulse and a 0 a long one; the second delay fills out the slot.
  delayMicroseconds(v ? 10 : 65);
  digitalWrite(pin, HIGH);
  interrupts();
  delayMicroseconds(v ? 55 : 5);
}

uint8_t OneWire::read_bit(void) {
  noInterrupts();
  pinMode(pin, OUTPUT);
  digitalWrite(pin, LOW);
  delayMicroseconds(3);
  pinMode(pin, INPUT);
  delayMicroseconds(10);
  uint8_t r = digitalRead(pin);
  interrupts();
  delayMicroseconds(53);
  return r;
}

void OneWire::write(uint8_t v, uint8_t power) {
  for (uint8_t mask = 0x01; mask; mask <<= 1)
    write_bit(v & mask);
  // write_bit() leaves the pin driven high; a nonzero power keeps it so to feed the devices.
  if (!power)
    pinMode(pin, INPUT);
}

uint8_t OneWire::read() {
  uint8_t r = 0;
  for (uint8_t mask = 0x01; mask; mask <<= 1)
    if (read_bit())
      r |= mask;
  return r;
}

void OneWire::select(const uint8_t rom[8]) {
  write(0x55);
  for (int i = 0; i < 8; i++)
    write(rom[i]);
}

void OneWire::skip() {
  write(0xCC);
}

// Bits enter lowest first, so the polynomial is in reflected form. The single byte 0x01 gives
// 0x5E, and a length of 0 gives 0.
uint8_t OneWire::crc8(const uint8_t *addr, uint8_t len) {
  uint8_t crc = 0;
  while (len--) {
    uint8_t inbyte = *addr++;
    for (uint8_t i = 8; i; i--) {
      uint8_t mix = (crc ^ inbyte) & 0x01;
      crc >>= 1;
      if (mix)
        crc ^= 0x8C;
      inbyte >>= 1;
    }
  }
  return crc;
}
