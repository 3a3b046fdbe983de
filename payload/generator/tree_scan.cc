// tree_scan.cc -- walk the payload tree and turn its files and links into entries

#include "payload/generator/tree_scan.h"

#include <dirent.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "install/last_error.h"
#include "install/name_match.h"
#include "payload/generator/entry_groups.h"
#include "payload/generator/generator_state.h"
#include "payload/generator/name_check.h"

static int scan_folder(const char *prefix);

// The table stores sizes as unsigned 32-bit numbers.
static int check_size(const char *name, const struct stat *info) {
  if ((uintmax_t)info->st_size <= UINT32_MAX)
    return 0;
  set_error("refused \"%s\": %jd bytes, more than an entry can hold (4 GiB - 1)", name,
            (intmax_t)info->st_size);
  return -1;
}

// @returns the name below the tree of the resolved path `path`, or null
// when it lies outside the tree
static const char *name_in_tree(const char *path) {
  const char *rest = skip_prefix(path, gen.root);
  if (!rest || rest[0] != '/')
    return NULL;
  return rest + 1;
}

// Adds the link `name` whose final target is the absolute path `resolved`.
static int add_resolved_link(const char *name, const char *resolved) {
  const char *target = name_in_tree(resolved);
  // A file outside the tree is a dependency too; one inside is listed anyway.
  if (!target)
    add_dep(resolved);
  struct stat info;
  if (stat(resolved, &info) != 0) {
    set_error("refused \"%s\": cannot read %s (%s)", name, resolved, strerror(errno));
    return -1;
  }
  if (S_ISDIR(info.st_mode)) {
    set_error("refused \"%s\": the symbolic link leads to a folder", name);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    set_error("refused \"%s\": the symbolic link leads to %s, not a regular file", name, resolved);
    return -1;
  }
  if (check_size(name, &info) != 0)
    return -1;
  if (target && in_alias_folder(name))
    add_table_file(name, NULL, target, 0);
  else
    add_table_file(name, resolved, NULL, (uint32_t)info.st_size);
  return 0;
}

static int add_link(const char *name, const char *path) {
  // realpath follows the whole chain, each step relative to its link's folder.
  char *resolved = realpath(path, NULL);
  if (!resolved) {
    set_error("refused \"%s\": the symbolic link leads nowhere (%s)", name, strerror(errno));
    return -1;
  }
  int result = add_resolved_link(name, resolved);
  free(resolved);
  return result;
}

// Adds whatever `name` is, found at the absolute path `path`.
static int add_item(const char *name, const char *path) {
  struct stat info;
  if (lstat(path, &info) != 0) {
    set_error("cannot read \"%s\": %s", path, strerror(errno));
    return -1;
  }
  if (S_ISDIR(info.st_mode)) {
    char *prefix = format_string("%s/", name);
    int result = scan_folder(prefix);
    free(prefix);
    return result;
  }
  add_dep(path);
  if (S_ISLNK(info.st_mode))
    return add_link(name, path);
  if (!S_ISREG(info.st_mode)) {
    set_error("refused \"%s\": not a regular file, folder or symbolic link", name);
    return -1;
  }
  if (check_size(name, &info) != 0)
    return -1;
  add_table_file(name, path, NULL, (uint32_t)info.st_size);
  return 0;
}

static int scan_item(const char *name) {
  if (check_entry_name(name) != 0)
    return -1;
  char *path = format_string("%s/%s", gen.root, name);
  int result = add_item(name, path);
  free(path);
  return result;
}

// Scans the folder whose names begin with `prefix` ("" for the tree itself,
// else ending with "/").
static int scan_folder(const char *prefix) {
  int length = (int)strlen(prefix);
  char *path = length ? format_string("%s/%.*s", gen.root, length - 1, prefix)
                      : format_string("%s", gen.root);
  add_dep(path);
  DIR *folder = opendir(path);
  if (!folder) {
    set_error("cannot read the folder \"%s\": %s", path, strerror(errno));
    free(path);
    return -1;
  }
  free(path);
  int result = 0;
  struct dirent *item;
  while (result == 0 && (item = readdir(folder)) != NULL) {
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
      continue;
    char *name = format_string("%s%s", prefix, item->d_name);
    result = scan_item(name);
    free(name);
  }
  closedir(folder);
  return result;
}

int scan_tree(const char *tree) {
  gen.root = realpath(tree, NULL);
  if (!gen.root) {
    set_error("cannot read the tree \"%s\": %s", tree, strerror(errno));
    return -1;
  }
  return scan_folder("");
}
