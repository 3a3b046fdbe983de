// routing.h -- decide what the install does with each payload entry

#ifndef PELLIXKIT_INSTALL_ROUTING_H
#define PELLIXKIT_INSTALL_ROUTING_H

struct held_folder;

// Compares the first version_prefix_len characters of `name` with
// version_prefix, without a separator test.
// @returns 1 if they are equal (every name when no release is detected), else 0
int is_current_version_entry(const char *name);

// Handles payload entry `index` for the detected release below `root` (the
// held Arduino folder): passes it over, writes it under its
// install location (an alias with the bytes of the earlier entry it names),
// puts a class file into its jar, or deletes the obsolete core file it
// stands for. antivirus_hint is set when the entry is a tool executable or
// a jar class, and cleared for any other entry; it stays after the call so
// that the failure advice can read it.
// @returns 0 if the entry was passed over or handled, -1 if it failed
// (reason in last_error)
int install_entry(const held_folder *root, int index);

// What install_entry does with an entry.
enum entry_kind {
  ENTRY_PASSED_OVER, // nothing: the folder is not touched
  ENTRY_JAR_MEMBER,  // its bytes become a member of one of the release's jars
  ENTRY_FOLDER,      // a file is written or deleted below the root
};

// Where the bytes of an ENTRY_JAR_MEMBER go.
struct jar_route {
  const char *jar;    // the jar's path below the root, until the next location lookup
  const char *member; // the member's name, the tail of the entry's name
};

// Decides what install_entry would do with payload entry `index`, without
// touching the folder, and sets antivirus_hint as install_entry does. A
// class entry whose jar the release does not name, and an index outside
// the table, count as ENTRY_FOLDER: install_entry reports them.
// @returns the entry's kind; for ENTRY_JAR_MEMBER also fills *jar
entry_kind route_entry(int index, jar_route *jar);

#endif
