// main.cc -- pellixkit-install: the wizard's checks and install from the command line, without a
// window; the wizard's unattended installs run it too
//
// In the wizard's order: the folder's verification and the downgrade guard,
// the library choice, the install run (the version marker last), then the
// driver. The exit status tells scripts what happened (cli/exit_status.h).

#include <inttypes.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include <FL/Fl_Text_Buffer.H>

#include "arduino/detect_version.h"
#include "arduino/folder_search.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/driver_step.h"
#include "cli/exit_status.h"
#include "cli/install_log.h"
#include "cli/library_list.h"
#include "cli/progress.h"
#include "cli/removal_setup.h"
#include "cli/unattended.h"
#include "cli/uninstall_command.h"
#include "cli/verify.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/install_steps.h"
#include "install/last_error.h"
#include "install/shown_path.h"
#include "install/version_marker.h"
#include "payload/payload.h"

// The name messages start with: the program that runs the install.
static const char *PROGRAM = "pellixkit-install";
// Progress is shown about this often; the engine batches work within a slice.
static const double SLICE_SECONDS = 0.05;

// Ends the run: the result into the log, the log closed.
// @returns `status`
static int finish(int status, const char *meaning) {
  log_event("result", "%d\t%s", status,
            log_text(meaning ? meaning : exit_status_meaning(status)).text);
  if (close_install_log() != 0)
    fprintf(stderr, "%s: %s\n", PROGRAM, get_last_error());
  return status;
}

// @returns EXIT_USAGE, after the reason and where to find help
static int usage_error(void) {
  fprintf(stderr, "%s: %s\nTry '%s --help'.\n", PROGRAM, get_last_error(), PROGRAM);
  return finish(EXIT_USAGE, NULL);
}

static void log_command_line(int argc, char **argv) {
  std::string line;
  for (int i = 0; i < argc && line.size() < 4096; i++)
    line += (i ? "\t" : "") + std::string(log_text(argv[i]).text);
  log_event("command", "%.4096s", line.c_str());
}

// Picks the folder (--dir, else the wizard's proposal) into arduino_dir, logged.
static void choose_folder(const char *dir) {
  if (dir)
    snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", dir);
  else
    snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", propose_arduino_folder());
  normalize_dir(state.arduino_dir);
  log_event("folder", "%s", log_text(state.arduino_dir).text);
}

// Picks the folder as choose_folder does and
// verifies it, logging what the help window would show.
// @returns 0 if a supported release was found and accepted, else the exit status
static int verify_folder_choice(const char *dir) {
  choose_folder(dir);
  int found = detect_arduino_version(state.arduino_dir);
  const char *checks = state.detection_log->text();
  log_event_lines("detect", checks);
  log_event("release", "%s", log_text(found ? state.version_prefix : "-").text);
  if (found) {
    free((void *)checks);
    fprintf(stderr, "Arduino %s found in \"%s\".\n", state.version_prefix,
            shown_path(state.arduino_dir));
    return 0;
  }
  // The guard has explained a refusal in the checks; a refused folder is
  // told apart from an unknown one by its marker.
  held_folder held;
  int newer =
      hold_arduino_folder(state.arduino_dir, NULL, &held) == 0 && !check_version_marker(&held);
  release_arduino_folder(&held);
  if (newer)
    fprintf(stderr, "%s: \"%s\" holds a newer Pellixkit, and this installer cannot downgrade it.\n",
            PROGRAM, shown_path(state.arduino_dir));
  else
    fprintf(stderr, "%s: \"%s\" is not a supported Arduino folder (Arduino %s).\n", PROGRAM,
            shown_path(state.arduino_dir), supported_versions_text());
  fprintf(stderr, "The checks:\n%s", checks);
  if (!dir && !newer)
    fprintf(stderr,
            "No Arduino folder was found where the wizard looks; name one with --dir=PATH.\n");
  free((void *)checks);
  return newer ? EXIT_NEWER : EXIT_NOT_ARDUINO;
}

// The exit status of each refusal before the first write; 0 where the run
// is reported as stopped at its entry.
static const int REFUSAL_STATUS[] = {
    0,             // REFUSAL_NONE: an entry failed
    0,             // REFUSAL_UNREACHABLE: at entry 0, naming the place
    EXIT_NO_SPACE, // REFUSAL_NO_SPACE
    EXIT_IN_USE,   // REFUSAL_IN_USE
    EXIT_STOPPED,  // REFUSAL_JAR: naming the jar, with the advice of a jar failure
};

// Installs every entry into the held folder `root` through the engine's
// install loop, with progress.
// @returns 0 if every entry was installed, else the exit status of the
// refusal or failure
static int run_install(const held_folder *root) {
  state.install_watcher = &log_watcher;
  state.install_index = 0;
  progress_start(payload.count, "Installing", "entries");
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  int result = payload.count > 0 ? 0 : 1;
  while (result == 0) {
    result = install_steps(root, SLICE_SECONDS);
    int shown = result < 0 ? state.install_index : state.install_index - 1;
    progress_show(state.install_index, shown >= 0 ? payload.names[shown] : "");
  }
  progress_end();
  log_work_times(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.install_watcher = NULL;
  if (REFUSAL_STATUS[state.refusal] != 0) {
    const char *text = state.refusal == REFUSAL_JAR ? install_advice() : get_last_error();
    fprintf(stderr, "%s: %s\n", PROGRAM, text);
    log_event_lines("error", text);
    return REFUSAL_STATUS[state.refusal];
  }
  if (result > 0) {
    fprintf(stderr, "Installed %d entries into \"%s\".\n", payload.count,
            shown_path(state.arduino_dir));
    fprintf(stderr, "To remove Pellixkit again: %s --uninstall --dir=\"%s\"\n", PROGRAM,
            shown_path(state.arduino_dir));
    return 0;
  }
  const char *name = payload.names[state.install_index];
  const char *advice = install_advice();
  fprintf(stderr, "%s: the install stopped at entry %d (%s):\n%s", PROGRAM, state.install_index,
          name, advice);
  log_event("stopped", "%d\t%s", state.install_index, log_text(name).text);
  log_event_lines("error", advice);
  return EXIT_STOPPED;
}

// Checks the folder against what an install would put there.
// @returns 0 if intact, EXIT_NOT_INTACT if not
static int run_verify(void) {
  state.install_available = UINT64_MAX;
  int problems = verify_folder(state.arduino_dir, stdout);
  fflush(stdout);
  if (problems >= 0 && state.install_available != UINT64_MAX)
    fprintf(stderr,
            "An install into \"%s\" needs %" PRIu64 " bytes on its disk at most; %" PRIu64
            " bytes are free.\n",
            shown_path(state.arduino_dir), state.install_needed, state.install_available);
  if (problems < 0) {
    // The routing itself refused an entry, so the folder cannot hold it.
    fprintf(stderr, "%s: %s\n", PROGRAM, get_last_error());
    log_event_lines("error", get_last_error());
    return EXIT_NOT_INTACT;
  }
  if (problems == 0) {
    fprintf(stderr, "\"%s\" holds every file and jar member this installer installs there.\n",
            shown_path(state.arduino_dir));
    return 0;
  }
  fprintf(stderr, "%s: %d files or jar members in \"%s\" are missing or different (listed).\n",
          PROGRAM, problems, shown_path(state.arduino_dir));
  return EXIT_NOT_INTACT;
}

// Puts the uninstaller into the held folder `root` and registers it in Apps
// & features, saying what came of it; a failure leaves the exit status.
static void report_removal_setup(const held_folder *root) {
  removal_setup result = set_up_removal(root);
  const char *text = removal_setup_text(result);
  if (!text)
    return;
  fprintf(stderr, "%s%s\n", result == REMOVAL_FAILED ? "pellixkit-install: " : "", text);
  log_event_lines(result == REMOVAL_FAILED ? "warning" : "removal", text);
}

int unattended_main(const char *program, int argc, char **argv) {
  PROGRAM = program;
#ifdef SIGXFSZ
  // A write cut short by a file size limit must fail like any other write.
  signal(SIGXFSZ, SIG_IGN);
#endif
  console_start();
  static char again[100];
  snprintf(again, sizeof again, "run %s again", program);
  state.again_advice = again;
  // Nothing of a damaged program is used, not even to list its libraries.
  if (payload_open() < 0 || payload_check() < 0) {
    fprintf(stderr, "%s: %s\n", PROGRAM, get_last_error());
    return EXIT_DAMAGED;
  }
  count_removal_room();
  create_detection_log();
  build_cli_library_list();

  CliOptions options;
  if (parse_cli_options(argc, argv, &options) != 0)
    return usage_error();
  switch (options.action) {
  case ACTION_HELP:
    print_usage(stdout, PROGRAM);
    return 0;
  case ACTION_VERSION:
    printf("%s (Pellixkit %s Installer) %s\n", PROGRAM, PELLIXKIT_VERSION, PELLIXKIT_VERSION);
    return 0;
  case ACTION_LIST_LIBRARIES:
    print_libraries(stdout);
    return 0;
  case ACTION_INSTALL:
  case ACTION_VERIFY:
  case ACTION_UNINSTALL:
    break;
  }
  if (choose_libraries(options.libraries) != 0) {
    fprintf(stderr, "%s: %s\nThe optional libraries are:\n", PROGRAM, get_last_error());
    print_libraries(stderr);
    return finish(EXIT_USAGE, NULL);
  }
  // Cut, the path would name some other folder.
  if (options.dir && strlen(options.dir) >= PATH_BUFFER_SIZE - 1) {
    set_error("the folder path of --dir is longer than %d characters", PATH_BUFFER_SIZE - 2);
    return usage_error();
  }
  if (options.log && open_install_log(options.log) != 0)
    return usage_error();
  log_command_line(argc, argv);
  log_event("libraries", "%s", log_text(options.libraries).text);

  int status;
  if (options.action == ACTION_UNINSTALL) {
    choose_folder(options.dir);
    status = run_uninstall(PROGRAM, state.arduino_dir);
    return finish(status, status == 0 ? "removed (changed files kept, named above)" : NULL);
  }
  status = verify_folder_choice(options.dir);
  if (status != 0)
    return finish(status, NULL);
  if (options.action == ACTION_VERIFY) {
    status = run_verify();
    return finish(status,
                  status == 0 ? "the folder holds everything this installer installs there" : NULL);
  }
  // A folder moved away since its check, with another put at its path, is
  // not installed into: the run stops before its first entry.
  // From here the folder is reached only through its handle.
  held_folder root;
  if (hold_arduino_folder(state.arduino_dir, checked_identity_for(state.arduino_dir), &root) != 0) {
    fprintf(stderr, "%s: %s\n", PROGRAM, get_last_error());
    log_event_lines("error", get_last_error());
    return finish(EXIT_STOPPED, NULL);
  }
  if (lock_arduino_folder(&root) != 0) {
    release_arduino_folder(&root);
    fprintf(stderr, "%s: %s\n", PROGRAM, get_last_error());
    log_event_lines("error", get_last_error());
    return finish(EXIT_FOLDER_BUSY, NULL);
  }
  status = run_install(&root);
  if (status == 0)
    report_removal_setup(&root);
  unlock_arduino_folder();
  release_arduino_folder(&root);
  if (status != 0)
    return finish(status, NULL);
  return finish(run_driver_step(options.driver) == 0 ? EXIT_INSTALLED : EXIT_NO_DRIVER, NULL);
}
