// jar_files.h -- make and read small jars in tests, and check them with `unzip -t`

#ifndef PELLIXKIT_TESTS_SUPPORT_JAR_FILES_H
#define PELLIXKIT_TESTS_SUPPORT_JAR_FILES_H

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

// (name, bytes) of each member
typedef std::vector<std::pair<std::string, std::string>> JarMembers;

// Writes a jar at `path` holding `members`, in that order.
// @returns 0 if written, -1 if not
inline int make_jar(const std::string &path, const JarMembers &members) {
  zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (!archive)
    return -1;
  for (const auto &member : members) {
    zip_source_t *source =
        zip_source_buffer(archive, member.second.data(), member.second.size(), 0);
    if (!source || zip_file_add(archive, member.first.c_str(), source, 0) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return -1;
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return -1;
  }
  return 0;
}

// @returns the members of the jar at `path` sorted by name (duplicates
// kept), or none if it cannot be opened
inline JarMembers jar_members(const std::string &path) {
  JarMembers members;
  zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
  if (!archive)
    return members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
    zip_stat_t info;
    zip_stat_index(archive, (zip_uint64_t)i, 0, &info);
    std::string content(info.size, '\0');
    zip_file_t *file = zip_fopen_index(archive, (zip_uint64_t)i, 0);
    if (file) {
      zip_fread(file, &content[0], info.size);
      zip_fclose(file);
    }
    members.emplace_back(info.name, content);
  }
  zip_discard(archive);
  std::sort(members.begin(), members.end());
  return members;
}

#ifdef _WIN32
// Windows has no unzip: libzip checks the archive's consistency and the CRC
// of every member as it reads it out.
// @returns 1 if the jar at `path` is sound, else 0
inline int unzip_test_passes(const std::string &path) {
  int error = 0;
  zip_t *archive = zip_open(path.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
  if (!archive)
    return 0;
  int sound = 1;
  char buffer[65536];
  for (zip_int64_t i = 0; sound && i < zip_get_num_entries(archive, 0); i++) {
    zip_file_t *member = zip_fopen_index(archive, (zip_uint64_t)i, 0);
    zip_int64_t got = 0;
    while (member && (got = zip_fread(member, buffer, sizeof buffer)) > 0)
      continue;
    sound = member && got == 0;
    if (member)
      zip_fclose(member);
  }
  zip_discard(archive);
  return sound;
}
#else
// @returns 1 if `unzip -t` finds the jar at `path` sound, else 0
inline int unzip_test_passes(const std::string &path) {
  std::string command = "unzip -tqq '" + path + "' >/dev/null 2>&1";
  return system(command.c_str()) == 0;
}
#endif

#endif
