// Arduino.h -- the AVR-based Pellix core, included by every sketch
#ifndef Arduino_h
#define Arduino_h

#include "wiring.h"

#ifdef __cplusplus
#include "HardwareSerial.h"
#include "usb_api.h"
#endif

#endif
