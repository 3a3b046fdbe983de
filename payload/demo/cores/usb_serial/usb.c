// usb.c -- the USB CDC-ACM device of Pellix 2.0: descriptors and endpoints
#include "usb_private.h"
#include <avr/io.h>

volatile uint8_t cdc_line_rtsdtr = 0;

// Class 2, subclass 2, protocol 1: the interface that usbser binds to on Windows
static const uint8_t cdc_interface_descriptor[] = {
    9,    // bLength
    4,    // bDescriptorType: interface
    0,    // bInterfaceNumber
    0,    // bAlternateSetting
    1,    // bNumEndpoints
    0x02, // bInterfaceClass: communication
    0x02, // bInterfaceSubClass: abstract control model
    0x01, // bInterfaceProtocol: AT commands
    0     // iInterface
};

uint8_t usb_serial_available(void) {
  UENUM = CDC_RX_ENDPOINT;
  return UEBCLX;
}
