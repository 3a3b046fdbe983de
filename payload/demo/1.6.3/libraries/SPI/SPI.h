// SPI.h -- SPI master for Pellix boards, Arduino 1.6.3 API
#ifndef _SPI_H_INCLUDED
#define _SPI_H_INCLUDED

#include <Arduino.h>

// Declares the SPI master interface; the mode values step by 4, so they occupy bits 2 and 3, and
// the methods are static, needing no object state.
#define SPI_MODE0 0x00
#define SPI_MODE1 0x04
#define SPI_MODE2 0x08
#define SPI_MODE3 0x0C

class SPIClass {
public:
  static void begin();
  static uint8_t transfer(uint8_t data);
  static void setBitOrder(uint8_t bitOrder);
  static void setDataMode(uint8_t mode);
  static void setClockDivider(uint8_t rate);
  static void end();
};

extern SPIClass SPI;

#endif
