// mk20dx128.c -- reset handler: disable the watchdog, copy data, run main
#include "mk20dx128.h"

extern unsigned long _sdata, _edata, _etext, _sbss, _ebss;
extern int main(void);

void ResetHandler(void) {
  unsigned long *src = &_etext;
  unsigned long *dest = &_sdata;

  WDOG_STCTRLH = 0x0010; // the watchdog would fire before setup() runs
  while (dest < &_edata)
    *dest++ = *src++;
  dest = &_sbss;
  while (dest < &_ebss)
    *dest++ = 0;
  main();
  while (1)
    ;
}
