// unattended_install.h -- the wizard's installer switches: an install without its pages

#ifndef PELLIXKIT_APP_UNATTENDED_INSTALL_H
#define PELLIXKIT_APP_UNATTENDED_INSTALL_H

// @returns 1 if argv[1..argc-1] holds an installer switch or an option of
// pellixkit-install (known or not), so the wizard installs unattended; 0
// for none, the toolkit's window options included
int wants_unattended_install(int argc, char **argv);

// Installs as pellixkit-install would with the same arguments: with a
// progress window (/SILENT, or no window switch), or nothing shown (/S,
// /VERYSILENT). A failure, a usage error, and /? without a console, are
// told in a message box unless /SUPPRESSMSGBOXES, /S or /VERYSILENT.
// @returns pellixkit-install's exit status
int run_unattended_install(int argc, char **argv);

#endif
