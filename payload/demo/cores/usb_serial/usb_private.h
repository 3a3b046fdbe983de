// usb_private.h -- internals shared by usb.c and usb_api.cpp
#ifndef usb_serial_h__
#define usb_serial_h__

#include <stdint.h>

// Both masks select bits in cdc_line_rtsdtr, so a value of 0x03 means both lines are on.
#define USB_SERIAL_DTR 0x01
#define USB_SERIAL_RTS 0x02

#define CDC_ACM_ENDPOINT 2
#define CDC_RX_ENDPOINT 3
#define CDC_TX_ENDPOINT 4

#ifdef __cplusplus
extern "C" {
#endif
// Volatile makes each test reload the byte instead of reusing an earlier value.
extern volatile uint8_t cdc_line_rtsdtr;
int usb_serial_getchar(void);
int usb_serial_peekchar(void);
uint8_t usb_serial_available(void);
int8_t usb_serial_putchar(uint8_t c);
void usb_serial_flush_output(void);
#ifdef __cplusplus
}
#endif

#endif
