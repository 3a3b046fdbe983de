// cli_options.cc -- the command line of pellixkit-install

#include "cli/cli_options.h"

#include <string.h>

#include "cli/exit_status.h"
#include "install/last_error.h"
#include "install/name_match.h"

// How an option is written and what it sets.
enum OptionKind {
  TAKES_PATH_DIR,  // --dir=PATH
  TAKES_LIBRARIES, // --libraries=LIST
  TAKES_LOG,       // --log=FILE
  SETS_DRIVER,     // --driver, --no-driver
  SETS_ACTION,     // --verify, --help, --version, --list-libraries
};

struct OptionRule {
  const char *name; // as written, with "=" when it takes a value
  OptionKind kind;
  int value; // SETS_DRIVER: a DriverChoice; SETS_ACTION: a CliAction
};

static const OptionRule option_rules[] = {
    {"--dir=", TAKES_PATH_DIR, 0},
    {"--libraries=", TAKES_LIBRARIES, 0},
    {"--log=", TAKES_LOG, 0},
    {"--driver", SETS_DRIVER, DRIVER_INSTALL},
    {"--no-driver", SETS_DRIVER, DRIVER_SKIP},
    {"--verify", SETS_ACTION, ACTION_VERIFY},
    {"--help", SETS_ACTION, ACTION_HELP},
    {"--version", SETS_ACTION, ACTION_VERSION},
    {"--list-libraries", SETS_ACTION, ACTION_LIST_LIBRARIES},
};

// @returns the value after `rule`'s name in `arg`, "" for an option without
// a value, or null if `arg` is not that option
static const char *match_option(const OptionRule *rule, const char *arg) {
  if (ends_with(rule->name, "="))
    return skip_prefix(arg, rule->name);
  return strcmp(arg, rule->name) == 0 ? "" : NULL;
}

// @returns 0 if `arg` is one of the options, -1 if not (reason in last_error)
static int apply_option(const char *arg, CliOptions *options) {
  for (const OptionRule &rule : option_rules) {
    const char *value = match_option(&rule, arg);
    if (!value)
      continue;
    if (ends_with(rule.name, "=") && !value[0]) {
      set_error("option %s needs a value", rule.name);
      return -1;
    }
    switch (rule.kind) {
    case TAKES_PATH_DIR:
      options->dir = value;
      break;
    case TAKES_LIBRARIES:
      options->libraries = value;
      break;
    case TAKES_LOG:
      options->log = value;
      break;
    case SETS_DRIVER:
      options->driver = (DriverChoice)rule.value;
      break;
    case SETS_ACTION:
      options->action = (CliAction)rule.value;
      break;
    }
    return 0;
  }
  // "--dir PATH" is a common slip: name the form that works.
  for (const OptionRule &rule : option_rules) {
    if (ends_with(rule.name, "=") && strncmp(arg, rule.name, strlen(rule.name) - 1) == 0 &&
        !arg[strlen(rule.name) - 1]) {
      set_error("option %s needs a value: %sVALUE", arg, rule.name);
      return -1;
    }
  }
  set_error(arg[0] == '-' ? "unknown option %s" : "unexpected argument %s", arg);
  return -1;
}

int parse_cli_options(int argc, char **argv, CliOptions *options) {
  *options = CliOptions{ACTION_INSTALL, NULL, "all", DRIVER_WHEN_ADMIN, NULL};
  for (int i = 1; i < argc; i++) {
    if (apply_option(argv[i], options) != 0)
      return -1;
  }
  return 0;
}

void print_usage(FILE *out) {
  fputs("Usage: pellixkit-install [OPTION]...\n"
        "Adds Pellixkit 1.27 to an Arduino folder without a window: the same checks\n"
        "and the same install as the wizard, for scripts and unattended installs.\n"
        "\n"
        "  --dir=PATH            the Arduino folder; without it, the folder the wizard\n"
        "                        would propose\n"
        "  --libraries=LIST      optional libraries to install: all (the default), none,\n"
        "                        or NAME[,NAME...]\n"
        "  --list-libraries      list the optional libraries with their descriptions\n"
        "  --driver              install the USB serial driver\n"
        "  --no-driver           leave the USB serial driver out\n"
        "                        (default: install it when it is missing and the user\n"
        "                        is an administrator)\n"
        "  --log=FILE            write a log of the run to FILE\n"
        "  --verify              change nothing: list every file and jar member that is\n"
        "                        missing or different from what would be installed\n"
        "  --help                show this help\n"
        "  --version             show the version\n"
        "\n"
        "Progress and errors go to standard error; --verify and --list-libraries\n"
        "write their lists to standard output.\n"
        "\n"
        "Exit status:\n",
        out);
  for (int status = 0; status < EXIT_STATUS_COUNT; status++)
    fprintf(out, "  %d  %s\n", status, exit_status_meaning(status));
}
