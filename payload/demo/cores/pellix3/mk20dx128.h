// mk20dx128.h -- the peripheral registers of the MK20DX128 and MK20DX256
#ifndef _mk20dx128_h_
#define _mk20dx128_h_

#include <stdint.h>

#define F_BUS 36000000

#define SIM_SCGC5 (*(volatile uint32_t *)0x40048038)    // System Clock Gating Control 5
#define SIM_SCGC6 (*(volatile uint32_t *)0x4004803C)    // System Clock Gating Control 6
#define WDOG_STCTRLH (*(volatile uint16_t *)0x40052000) // Watchdog Status and Control High
#define GPIOC_PDOR (*(volatile uint32_t *)0x400FF080)   // Port Data Output Register
#define GPIOC_PDDR (*(volatile uint32_t *)0x400FF094)   // Port Data Direction Register

#endif
