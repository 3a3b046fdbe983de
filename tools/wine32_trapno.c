/* The i386 Wine's fault shim: fills in the trap number that qemu-user
 * leaves at -1, before Wine's handler reads it.
 *
 * Loaded with LD_PRELOAD into every process of the 32-bit Wine root that
 * scripts/wine32.sh makes. Wine tells an access violation from an illegal
 * instruction by the trap number in the signal frame; qemu 7.2 delivers
 * SIGSEGV, SIGILL and SIGFPE with it at -1, so Wine would turn even a
 * handled fault into a crash. The shim wraps the handlers that the process
 * installs for those signals and sets the number the processor would have
 * given, from the signal and its si_code. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <ucontext.h>

/* x86 exception vectors, as the kernel reports them in REG_TRAPNO */
enum {
  TRAP_DIVIDE = 0,      /* #DE, integer division by zero */
  TRAP_OVERFLOW = 4,    /* #OF, INTO */
  TRAP_INVALID_OP = 6,  /* #UD */
  TRAP_PROTECTION = 13, /* #GP */
  TRAP_PAGE_FAULT = 14, /* #PF */
  TRAP_X87 = 16,        /* #MF */
};

typedef void (*info_handler)(int, siginfo_t *, void *);

/* the process's own handler of each signal, called after the fix */
static info_handler handlers[_NSIG];

/* @returns the trap number a fault delivered as SIG with INFO had */
static int trap_of(int sig, const siginfo_t *info) {
  if (sig == SIGILL)
    return TRAP_INVALID_OP;
  if (sig == SIGFPE) {
    if (info->si_code == FPE_INTDIV)
      return TRAP_DIVIDE;
    return info->si_code == FPE_INTOVF ? TRAP_OVERFLOW : TRAP_X87;
  }
  /* A fault at an address is a page fault; the kernel's own (SI_KERNEL)
   * is a protection fault. */
  if (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR)
    return TRAP_PAGE_FAULT;
  return TRAP_PROTECTION;
}

static void on_fault(int sig, siginfo_t *info, void *context) {
  ucontext_t *uc = context;
  if (uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
    uc->uc_mcontext.gregs[REG_TRAPNO] = trap_of(sig, info);
  handlers[sig](sig, info, context);
}

static int is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGILL || sig == SIGFPE;
}

int sigaction(int sig, const struct sigaction *act, struct sigaction *old) {
  static int (*next)(int, const struct sigaction *, struct sigaction *);
  struct sigaction wrapped;
  info_handler previous;
  int result;

  if (!next)
    next =
        (int (*)(int, const struct sigaction *, struct sigaction *))dlsym(RTLD_NEXT, "sigaction");
  if (!is_fault(sig))
    return next(sig, act, old);
  previous = handlers[sig];
  if (act && (act->sa_flags & SA_SIGINFO)) {
    wrapped = *act;
    wrapped.sa_sigaction = on_fault;
    handlers[sig] = act->sa_sigaction;
    act = &wrapped;
  } else if (act) {
    handlers[sig] = NULL;
  }
  result = next(sig, act, old);
  if (result != 0)
    handlers[sig] = previous;
  /* The caller sees its own handler, never the wrapper. */
  if (result == 0 && old && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == on_fault)
    old->sa_sigaction = previous;
  return result;
}
