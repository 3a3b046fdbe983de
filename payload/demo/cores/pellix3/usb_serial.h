// usb_serial.h -- Serial on Pellix 3 is a USB CDC-ACM port, not a UART
#ifndef USBserial_h_
#define USBserial_h_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
int usb_serial_getchar(void);
int usb_serial_available(void);
int usb_serial_write(const void *buffer, uint32_t size);
void usb_serial_flush_output(void);
extern volatile uint8_t usb_cdc_line_rtsdtr;
#ifdef __cplusplus
}
#endif

#endif
