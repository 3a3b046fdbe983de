// jar_batch.h -- put a run of class entries into one jar with a single rewrite
//
// Each rewrite copies the whole jar, so members for the same jar that follow
// one another are gathered in one open archive and written together. The
// batch lives in InstallerState from the first member to jar_batch_write.

#ifndef PELLIXKIT_INSTALL_JAR_BATCH_H
#define PELLIXKIT_INSTALL_JAR_BATCH_H

struct held_folder;

// One member put into the batch.
struct JarBatchMember {
  int index;          // its payload entry
  const char *member; // its name in the jar, the tail of the entry's name
  int replaces;       // 1 if it replaces a member of that name, 0 if it adds one
};

// @returns 1 if members are waiting to be written, else 0
int jar_batch_pending(void);

// @returns 1 if the waiting members go into the jar `jar` below the held
// folder `root`, else 0
int jar_batch_is_for(const held_folder *root, const char *jar);

// Puts the bytes of payload entry `index` into the batch as `member` of
// the jar `jar` below the held folder `root` (which must stay held until
// the batch is written or discarded), opening the jar first when no member is waiting. A
// watcher that only checks is told instead, and nothing is opened.
// Members waiting for another jar must have been written first. Nothing is
// written to the jar here, and `member` must stay valid until it is (the
// tail of a payload name does).
// @returns 0 if the member is in the batch, -1 if not (reason in last_error:
// the jar could not be opened, or it refused the member; members already
// waiting stay in the batch)
int jar_batch_add(const held_folder *root, const char *member, int index, const char *jar);

// Writes the waiting members into their jar with one rewrite, tells the
// install watcher of each, and empties the batch. The jar is then either as it was or holds every
// member.
// @returns 0 if nothing was waiting or the jar holds every member; -1 if the
// jar is as it was, with the batch's first entry in *first and last_error
// naming that entry's member
int jar_batch_write(int *first);

// Empties the batch without writing anything: the jar stays as it was.
void jar_batch_discard(void);

#endif
