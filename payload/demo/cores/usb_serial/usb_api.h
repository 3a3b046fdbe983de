// usb_api.h -- the USB serial port of Pellix 2.0 as an Arduino Stream
#ifndef USBserial_h_
#define USBserial_h_

#include "Stream.h"
#include <inttypes.h>

class usb_serial_class : public Stream {
public:
  void begin(long speed) { (void)speed; } // USB runs at full speed whatever is asked
  void end() {}
  virtual int available();
  virtual int read();
  virtual int peek();
  virtual void flush();
  virtual size_t write(uint8_t c);
  uint8_t dtr();
  uint8_t rts();
  operator bool() { return dtr(); }
};

extern usb_serial_class Serial;

#endif
