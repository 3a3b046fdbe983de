// SPI.cpp -- polled transfers keep the library usable inside interrupts
#include "SPI.h"

// Drives the AVR's SPI registers directly, with begin enabling the master that transfer then
// polls.
SPIClass SPI;

void SPIClass::begin() {
  pinMode(SCK, OUTPUT);
  pinMode(MOSI, OUTPUT);
  pinMode(SS, OUTPUT);
  // SS is made an output before master mode is set, since a low SS input would switch the hardware
  // back to slave.
  digitalWrite(SS, HIGH);
  SPCR |= _BV(MSTR) | _BV(SPE);
}

uint8_t SPIClass::transfer(uint8_t data) {
  SPDR = data;
  while (!(SPSR & _BV(SPIF)))
    ;
  return SPDR;
}

void SPIClass::setBitOrder(uint8_t bitOrder) {
  if (bitOrder == LSBFIRST)
    SPCR |= _BV(DORD);
  else
    SPCR &= ~(_BV(DORD));
}

void SPIClass::setDataMode(uint8_t mode) {
  SPCR = (SPCR & ~0x0C) | mode;
}

void SPIClass::setClockDivider(uint8_t rate) {
  SPCR = (SPCR & ~0x03) | (rate & 0x03);
  // Bit 2 of the rate goes to SPSR: rate 5 puts 1 in SPCR's low bits and 1 here.
  SPSR = (SPSR & ~0x01) | ((rate >> 2) & 0x01);
}

void SPIClass::end() {
  SPCR &= ~_BV(SPE);
}
