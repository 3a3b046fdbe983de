// HardwareSerial.h -- the UART of AVR Pellix boards (Serial is the USB port)
#ifndef HardwareSerial_h
#define HardwareSerial_h

#include "Stream.h"
#include <inttypes.h>

class HardwareSerial : public Stream {
public:
  void begin(uint32_t baud);
  void end(void);
  virtual int available(void);
  virtual int peek(void);
  virtual int read(void);
  virtual void flush(void);
  virtual size_t write(uint8_t c);
};

#endif
