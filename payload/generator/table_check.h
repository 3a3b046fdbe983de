// table_check.h -- refuses an ordered table the installer could not use

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_TABLE_CHECK_H
#define PELLIXKIT_PAYLOAD_GENERATOR_TABLE_CHECK_H

// Checks the ordered gen.entries: the version marker "pellixkit.txt" is
// there and last, and every alias names an entry that comes before it (the
// installer looks for an alias's content only among earlier entries).
// @returns 0 if the table is usable, -1 if not (reason in last_error)
int check_table(void);

#endif
