// uninstall_command.h -- pellixkit-install --uninstall: the Arduino folder back as before Pellixkit

#ifndef PELLIXKIT_CLI_UNINSTALL_COMMAND_H
#define PELLIXKIT_CLI_UNINSTALL_COMMAND_H

// Removes Pellixkit from the Arduino folder `dir` (ending with "/"):
// holds it and takes its lock as an install does, then runs the uninstall
// (install/uninstall.h) with progress, naming the kept files on standard
// error and in the log. Messages start with `program`.
// @returns the exit status (cli/exit_status.h)
int run_uninstall(const char *program, const char *dir);

#endif
