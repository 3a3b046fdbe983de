// avr/wdt.h -- lets AVR sketches that use the watchdog macros compile on ARM
#ifndef _AVR_WDT_H_
#define _AVR_WDT_H_

#define WDTO_15MS 0
#define WDTO_30MS 1
#define WDTO_60MS 2
#define WDTO_120MS 3
#define WDTO_250MS 4
#define WDTO_500MS 5
#define WDTO_1S 6
#define WDTO_2S 7

#define wdt_reset()
#define wdt_enable(timeout)
#define wdt_disable()

#endif
