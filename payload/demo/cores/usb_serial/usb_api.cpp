// usb_api.cpp -- Stream glue over the CDC-ACM endpoints of usb.c
#include "usb_api.h"
#include "usb_private.h"

// Forwards the Stream calls to the C functions of the USB layer, while dtr() and rts() test single
// bits of the shared line-state byte.
usb_serial_class Serial;

int usb_serial_class::available() {
  return usb_serial_available();
}

int usb_serial_class::read() {
  return usb_serial_getchar();
}

int usb_serial_class::peek() {
  return usb_serial_peekchar();
}

void usb_serial_class::flush() {
  usb_serial_flush_output();
}

// The 0 that means success below becomes a count of 1 byte here.
size_t usb_serial_class::write(uint8_t c) {
  return usb_serial_putchar(c) == 0 ? 1 : 0;
}

uint8_t usb_serial_class::dtr() {
  return (cdc_line_rtsdtr & USB_SERIAL_DTR) ? 1 : 0;
}

uint8_t usb_serial_class::rts() {
  return (cdc_line_rtsdtr & USB_SERIAL_RTS) ? 1 : 0;
}
