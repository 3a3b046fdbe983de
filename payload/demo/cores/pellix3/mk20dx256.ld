/* mk20dx256.ld -- memory layout of the MK20DX256: 256K flash, 64K RAM */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM  (rwx) : ORIGIN = 0x1FFF8000, LENGTH = 64K
}

SECTIONS
{
  .text : {
    . = 0;
    KEEP(*(.vectors))
    *(.startup*)
    . = 0x400;
    KEEP(*(.flashconfig*))
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
  } > FLASH = 0xFF

  _etext = .;

  .data : AT (_etext) {
    _sdata = .;
    *(.data*)
    . = ALIGN(4);
    _edata = .;
  } > RAM

  .bss : {
    _sbss = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    _ebss = .;
  } > RAM

  _estack = ORIGIN(RAM) + LENGTH(RAM);
}
