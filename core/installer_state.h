// installer_state.h -- the one process-wide state of the installer
//
// Every subsystem reads and writes this single instance; it is created
// zeroed when the process starts and never freed. Widgets are created once
// at start-up and stay alive until the process ends.

#ifndef PELLIXKIT_CORE_INSTALLER_STATE_H
#define PELLIXKIT_CORE_INSTALLER_STATE_H

#include <stdint.h>

class Fl_Box;
class Fl_Button;
class Fl_Check_Browser;
class Fl_Choice;
class Fl_File_Browser;
class Fl_Group;
class Fl_Progress;
class Fl_Round_Button;
class Fl_Text_Buffer;
class Fl_Text_Display;
class Fl_Window;
class Fl_Wizard;
class png_image;
struct InstallWatcher;
struct JarBatchMember;
struct held_folder;
struct LibraryChoice;
struct zip;

// What tells one folder from another, whatever path leads to it: device
// and inode (volume serial number and file ID on Windows).
struct folder_identity {
  uint64_t volume; // the device, or the volume's serial number
  uint64_t file;   // the inode, or the file ID
};

// Why an install run was refused before its first write.
enum install_refusal {
  REFUSAL_NONE,        // it was not
  REFUSAL_UNREACHABLE, // a place it writes under cannot be reached (a link, a FIFO, ...)
  REFUSAL_NO_SPACE,    // the folder's volume has too little free space
  REFUSAL_IN_USE,      // another program holds a file it changes
  REFUSAL_JAR,         // a jar it patches cannot be opened (missing, or not a zip archive)
};

enum {
  PATH_BUFFER_SIZE = 260,      // full paths: at most 259 characters and the terminator
  LAST_ERROR_SIZE = 512,       // last_error: at most 511 characters
  VERSION_PREFIX_SIZE = 64,    // version_prefix: at most 63 characters
  MAX_SUPPORTED_VERSIONS = 20, // releases the supported list can hold
  SUPPORTED_TEXT_SIZE = 256,   // the joined supported-releases text
  MAX_DRIVER_INFS = 250,       // driver INFs the package may record
  LIBRARY_NAME_SIZE = 256,     // a library name: at most 255 characters
  JAR_NAME_SIZE = 256,         // a jar's path below the Arduino folder: at most 255 characters
};

struct InstallerState {
  // Wizard frame.
  Fl_Window *main_window;       // the 500 by 360 main window
  Fl_Wizard *wizard;            // the page stack, the main window's only child
  uintptr_t main_window_handle; // native handle of main_window once shown, else 0
  png_image *header_icon;       // the header picture shared by pages 2 to 6

  // Pages and the widgets that later code changes.
  Fl_Group *welcome_page;               // page 1
  Fl_Group *folder_page;                // page 3
  Fl_Group *libraries_page;             // page 4
  Fl_Box *driver_status_box;            // driver page: status text
  Fl_Button *driver_back_button;        // driver page: "Back"
  Fl_Button *driver_next_button;        // driver page: "Next", on_next or on_install_driver
  Fl_Button *driver_cancel_button;      // driver page: "Cancel"
  Fl_Button *driver_skip_button;        // driver page: "Skip Driver Install"
  Fl_Button *driver_update_button;      // driver page: "Update Driver"
  Fl_Choice *path_choice;               // folder page: the path menu
  Fl_File_Browser *folder_browser;      // folder page: subfolders of browse_dir
  Fl_Button *folder_next_button;        // folder page: "Next", active while arduino_dir passes
  Fl_Box *folder_reason_box;            // folder page: what the chosen folder is, or why not
  Fl_Round_Button *library_all_button;  // libraries page: "All" toggle
  Fl_Round_Button *library_none_button; // libraries page: "None" toggle
  Fl_Check_Browser *library_browser;    // libraries page: one ticked line per library
  Fl_Box *library_name_box;             // libraries page: name of the library shown
  Fl_Box *library_image_box;            // libraries page: its picture
  Fl_Box *library_spacer_box;           // libraries page: gap below the picture
  Fl_Box *library_text_box;             // libraries page: its description
  png_image *library_image;             // picture currently in library_image_box, or null
  char *library_text;                   // heap copy of the description shown, or null
  Fl_Box *copy_status_box;              // copy page: status label
  Fl_Progress *copy_progress;           // copy page: entries handled so far
  Fl_Box *copy_file_box;                // copy page: file name during the run
  Fl_Text_Display *copy_failure_view;   // copy page: the failure text, in the file box's place
  Fl_Text_Buffer *copy_failure_text;    // the text copy_failure_view shows
  Fl_Button *copy_back_button;          // copy page: "Back"
  Fl_Button *install_button;            // copy page: "Install"
  Fl_Button *copy_cancel_button;        // copy page: "Cancel"
  Fl_Box *finished_picture_box;         // finished page: the picture with the next step
  Fl_Box *finished_driver_box;          // finished page: whether the driver is installed

  // Install run.
  int install_index;                     // the entry the next install step handles
  const InstallWatcher *install_watcher; // told of every change an install makes, or null
  void (*while_waiting)(const char *);   // run while the held file named (or null) is waited for
  const char *again_advice;   // what a refused user does next, or null: "click Install again"
  install_refusal refusal;    // why the last run was refused before its first write
  uint64_t install_needed;    // bytes that run could add on the folder's volume, at most
  uint64_t install_available; // bytes the user could still use there
  uint64_t removal_room;      // bytes of the uninstaller a completed run adds, 0 where none

  // Jar members of the install run put into their jar but not yet written.
  struct zip *jar_batch;             // the jar they go into, open; null when none
  const held_folder *jar_batch_root; // the held Arduino folder the jar is in
  char jar_batch_jar[JAR_NAME_SIZE]; // the jar's path below that folder
  JarBatchMember *jar_batch_members; // the members put in, in payload order (heap, reused)
  int jar_batch_count;               // members in jar_batch_members
  int jar_batch_capacity;            // members jar_batch_members has room for

  // Help window and verification log.
  Fl_Window *help_window;        // null until "?" is first pressed
  Fl_Text_Buffer *detection_log; // account of the latest folder test

  // Routing and errors.
  int antivirus_hint;               // the entry routed last is a tool executable or jar class
  char last_error[LAST_ERROR_SIZE]; // latest error message

  // Detected Arduino release.
  char version_prefix[VERSION_PREFIX_SIZE]; // release directory in the payload, or ""
  int version_prefix_len;                   // length of version_prefix, 0 when none

  // Supported releases, built once on first use.
  char *supported_versions[MAX_SUPPORTED_VERSIONS];  // sorted release directory names
  int supported_version_count;                       // names held in supported_versions
  char supported_versions_text[SUPPORTED_TEXT_SIZE]; // the names joined by ", "

  // Folders.
  char browse_dir[PATH_BUFFER_SIZE];  // the folder the browser lists, "" for the drive list
  char arduino_dir[PATH_BUFFER_SIZE]; // the selected Arduino folder
  char checked_dir[PATH_BUFFER_SIZE]; // the folder last accepted by the release check, or ""
  folder_identity checked_identity;   // what checked_dir was when the check began

  // Optional libraries.
  const LibraryChoice *library_choice;        // where the choice is kept, null before a list exists
  char library_cache_name[LIBRARY_NAME_SIZE]; // name last found by library_index, or ""
  int library_cache_line;                     // its line number, from 1

  // Driver package.
  int driver_inf_count;                        // INF paths recorded
  char *driver_inf_paths[MAX_DRIVER_INFS];     // full paths of the extracted INFs
  char *driver_inf_installed[MAX_DRIVER_INFS]; // name of each INF's installed copy, or null

  // Driver page findings, never reset.
  int driver_installed;   // the driver is on the system
  int inbox_driver_found; // it is the Windows 10 in-box driver
  int driver_probe_done;  // the detection has run
};

// The single instance, zero-initialised.
extern InstallerState state;

#endif
