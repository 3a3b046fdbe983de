// cli_options.cc -- the command line of pellixkit-install, and the installer switches of both
// programs

#include "cli/cli_options.h"

#include <string.h>
#include <strings.h>

#include "cli/exit_status.h"
#include "install/last_error.h"
#include "install/name_match.h"

// How an option is written and what it sets.
enum OptionKind {
  TAKES_PATH_DIR,  // --dir=PATH
  TAKES_LIBRARIES, // --libraries=LIST
  TAKES_LOG,       // --log=FILE
  SETS_DRIVER,     // --driver, --no-driver
  SETS_ACTION,     // --verify, --uninstall, --help, --version, --list-libraries
  SETS_WINDOW,     // /SILENT, /S, /VERYSILENT
  SETS_NO_BOXES,   // /SUPPRESSMSGBOXES
  IGNORED,         // /NORESTART: the install never restarts the system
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
    {"--uninstall", SETS_ACTION, ACTION_UNINSTALL},
    {"--help", SETS_ACTION, ACTION_HELP},
    {"--version", SETS_ACTION, ACTION_VERSION},
    {"--list-libraries", SETS_ACTION, ACTION_LIST_LIBRARIES},
    {"-h", SETS_ACTION, ACTION_HELP},
    // The switches administrators know from other installers, in any case.
    {"/DIR=", TAKES_PATH_DIR, 0},
    {"/D=", TAKES_PATH_DIR, 0},
    {"/LOG=", TAKES_LOG, 0},
    {"/?", SETS_ACTION, ACTION_HELP},
    {"/SILENT", SETS_WINDOW, WINDOW_PROGRESS},
    {"/VERYSILENT", SETS_WINDOW, WINDOW_NONE},
    {"/S", SETS_WINDOW, WINDOW_NONE},
    {"/SUPPRESSMSGBOXES", SETS_NO_BOXES, 1},
    {"/NORESTART", IGNORED, 0},
};

// Other installers' spellings that mean something here, and what to write
// instead.
struct ForeignSwitch {
  const char *name; // as written, in any case
  const char *use;  // the spelling that does it here
};

static const ForeignSwitch foreign_switches[] = {
    {"/qn", "/VERYSILENT"},     {"/quiet", "/VERYSILENT"}, {"/q", "/VERYSILENT"},
    {"/passive", "/SILENT"},    {"/qb", "/SILENT"},        {"/l*v", "/LOG=FILE"},
    {"/l", "/LOG=FILE"},        {"/help", "/?"},           {"/h", "/?"},
    {"-?", "/? or --help"},     {"--silent", "/SILENT"},   {"--quiet", "/VERYSILENT"},
    {"--directory=", "--dir="},
};

// The rest of the command line after "/D=", joined by spaces.
static std::string joined_dir;

// @returns 1 if `name` is an installer switch, matched in any case
static int is_switch_name(const char *name) {
  return name[0] == '/';
}

// @returns the position after `prefix` at the start of `arg`, in any case
// for a switch, or null
static const char *skip_name(const char *arg, const char *prefix) {
  size_t len = strlen(prefix);
  if (is_switch_name(prefix))
    return strncasecmp(arg, prefix, len) == 0 ? arg + len : NULL;
  return skip_prefix(arg, prefix);
}

// @returns the value after `rule`'s name in `arg`, "" for an option without
// a value, or null if `arg` is not that option
static const char *match_option(const OptionRule *rule, const char *arg) {
  const char *rest = skip_name(arg, rule->name);
  if (ends_with(rule->name, "="))
    return rest;
  return rest && !rest[0] ? "" : NULL;
}

// Says what to use instead of `arg`, which is no option here.
// @returns -1
static int unknown_option(const char *arg) {
  for (const ForeignSwitch &foreign : foreign_switches) {
    const char *rest = skip_name(arg, foreign.name);
    if (rest && (!rest[0] || ends_with(foreign.name, "="))) {
      set_error("unknown option %s: use %s instead", arg, foreign.use);
      return -1;
    }
  }
  if (looks_like_install_option(arg))
    set_error("unknown option %s: the options are listed by --help (or /?)", arg);
  else
    set_error("unexpected argument %s: options start with -- or /, as in --dir=PATH or "
              "/DIR=PATH (a path with spaces in quotes)",
              arg);
  return -1;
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
    case SETS_WINDOW:
      options->window = (WindowChoice)rule.value;
      break;
    case SETS_NO_BOXES:
      options->no_boxes = 1;
      break;
    case IGNORED:
      break;
    }
    return 0;
  }
  // "--dir PATH" is a common slip: name the form that works.
  for (const OptionRule &rule : option_rules) {
    std::string bare(rule.name, strlen(rule.name) - 1);
    if (ends_with(rule.name, "=") && skip_name(arg, bare.c_str()) && !arg[bare.size()]) {
      set_error("option %s needs a value: %sVALUE", arg, rule.name);
      return -1;
    }
  }
  return unknown_option(arg);
}

int looks_like_install_option(const char *arg) {
  return arg[0] == '/' || strncmp(arg, "--", 2) == 0 || strcmp(arg, "-h") == 0 ||
         strcmp(arg, "-?") == 0;
}

int parse_cli_options(int argc, char **argv, CliOptions *options) {
  *options = CliOptions{ACTION_INSTALL, NULL, "all", DRIVER_WHEN_ADMIN, NULL, WINDOW_PROGRESS, 0};
  for (int i = 1; i < argc; i++) {
    if (apply_option(argv[i], options) != 0)
      return -1;
    // An unquoted path with spaces after "/D=" arrives as several arguments.
    const char *dir = skip_name(argv[i], "/D=");
    if (dir && i + 1 < argc) {
      joined_dir = dir;
      while (++i < argc)
        joined_dir.append(" ").append(argv[i]);
      options->dir = joined_dir.c_str();
    }
  }
  return 0;
}

std::string usage_text(const char *program) {
  std::string text = "Usage: ";
  text.append(program).append(" [OPTION]...\n");
  text.append("Adds Pellixkit 1.27 to an Arduino folder without a window: the same checks\n"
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
              "  --uninstall           remove Pellixkit: put back every file and jar the\n"
              "                        installs replaced or deleted, and remove what they\n"
              "                        created (a file changed since is kept and named)\n"
              "  --help, -h, /?        show this help\n"
              "  --version             show the version\n"
              "\n"
              "The switches of other installers, in any case, for both programs:\n"
              "  /DIR=PATH, /D=PATH    as --dir=PATH (/D= takes the rest of the line)\n"
              "  /LOG=FILE             as --log=FILE\n"
              "  /SILENT               pellixkit-installer: a progress window, no pages\n"
              "  /VERYSILENT, /S       pellixkit-installer: no window at all\n"
              "  /SUPPRESSMSGBOXES     pellixkit-installer: no message box\n"
              "  /NORESTART            accepted; the install never restarts the system\n"
              "With any of these or of the options above, pellixkit-installer installs\n"
              "without its pages, as pellixkit-install does, with the same exit status.\n"
              "\n"
              "Progress and errors go to standard error; --verify and --list-libraries\n"
              "write their lists to standard output.\n"
              "\n"
              "Exit status:\n");
  for (int status = 0; status < EXIT_STATUS_COUNT; status++) {
    if (!exit_status_meaning(status)[0])
      continue;
    char line[200];
    snprintf(line, sizeof line, "  %d  %s\n", status, exit_status_meaning(status));
    text.append(line);
  }
  return text;
}

void print_usage(FILE *out, const char *program) {
  fputs(usage_text(program).c_str(), out);
}
