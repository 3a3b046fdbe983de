// tree_scan.h -- reads the directory tree that becomes the payload table

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_TREE_SCAN_H
#define PELLIXKIT_PAYLOAD_GENERATOR_TREE_SCAN_H

// Walks the tree `tree` and fills gen (root, entries in scan order, deps).
// Regular files become entries named by their path below the tree. A
// symbolic link below an alias folder that leads to a regular file inside
// the tree becomes an alias entry; any other link to a regular file is
// carried as a copy of that file. Refuses a bad name, a link to a folder, a
// link that leads nowhere, anything that is not a file, folder or link, and
// a file of more than 4 GiB - 1 bytes.
// @returns 0 if the whole tree was read, -1 if not (reason in last_error)
int scan_tree(const char *tree);

#endif
