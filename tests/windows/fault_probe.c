/* fault_probe.c -- a 32-bit Windows program that takes access violations and
 * handles them, as programs and Windows' own DLLs do: through a vectored
 * exception handler, and through IsBadReadPtr. Prints "handled" and ends
 * with 0 when both came back as on Windows; a fault reported as anything
 * but an access violation ends it unhandled. */
#include <stdio.h>
#include <windows.h>

/* An address in the first page, which Windows never maps. */
#define BAD_ADDRESS 16

/* what the faulting read reads once the handler has pointed it here */
static volatile LONG good = 42;
/* the address the handler was told the fault was at */
static ULONG_PTR fault_address;

/* Points the faulting read (its address is in ECX) at `good` and resumes. */
static LONG CALLBACK on_fault(EXCEPTION_POINTERS *e) {
  if (e->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return EXCEPTION_CONTINUE_SEARCH;
  fault_address = e->ExceptionRecord->ExceptionInformation[1];
  e->ContextRecord->Ecx = (DWORD)(ULONG_PTR)&good;
  return EXCEPTION_CONTINUE_EXECUTION;
}

int main(void) {
  LONG value;
  PVOID handler = AddVectoredExceptionHandler(1, on_fault);
  /* One read through ECX, so that the handler knows which register to fix. */
  __asm__ volatile("movl (%%ecx), %%eax" : "=a"(value) : "c"(BAD_ADDRESS) : "memory");
  RemoveVectoredExceptionHandler(handler);
  if (value != 42 || fault_address != BAD_ADDRESS) {
    printf("vectored handler: read %ld, fault at %lu\n", value, (unsigned long)fault_address);
    return 1;
  }
  if (!IsBadReadPtr((const void *)BAD_ADDRESS, 4)) {
    printf("IsBadReadPtr took address %d for readable\n", BAD_ADDRESS);
    return 1;
  }
  printf("handled\n");
  return 0;
}
