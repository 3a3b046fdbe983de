// The cksum checksum against what coreutils cksum prints for the same bytes.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "arduino/cksum.h"
#include "tests/support/temp_dir.h"

class CksumTest : public TempDirTest {
protected:
  // @returns the first number `cksum` prints for the file, or 0 with a failure
  uint32_t coreutils_cksum(const std::string &rel) {
    std::string command = "cksum < '" + path(rel) + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "cannot run " << command;
      return 0;
    }
    unsigned long sum = 0;
    int fields = fscanf(pipe, "%lu", &sum);
    pclose(pipe);
    EXPECT_EQ(fields, 1) << command;
    return (uint32_t)sum;
  }
};

// Feeds `bytes` in chunks of uneven, changing sizes, as the jar reader does.
static uint32_t cksum_in_chunks(const std::string &bytes) {
  static const size_t chunk_sizes[] = {1, 7, 4356, 255, 65536, 3};
  uint32_t crc = 0;
  size_t at = 0;
  for (int i = 0; at < bytes.size(); i++) {
    size_t count = chunk_sizes[i % 6];
    if (count > bytes.size() - at)
      count = bytes.size() - at;
    crc = cksum_update(crc, bytes.data() + at, count);
    at += count;
  }
  return cksum_finish(crc, bytes.size());
}

TEST(CksumKnownSums, StandardCheckValues) {
  struct Case {
    const char *bytes; // input
    uint32_t sum;      // what POSIX cksum gives for it
  };
  const Case cases[] = {{"", 4294967295u}, {"123456789", 930766865u}, {"a", 1220704766u}};
  for (const Case &c : cases)
    EXPECT_EQ(cksum_in_chunks(c.bytes), c.sum) << "\"" << c.bytes << "\"";
}

TEST_F(CksumTest, MatchesCoreutilsCksumForEveryLength) {
#ifdef _WIN32
  GTEST_SKIP() << "coreutils cksum is not at hand under Windows";
#endif
  const size_t lengths[] = {0, 1, 255, 256, 65535, 65536, 3 * 1024 * 1024 + 17};
  srand(27);
  for (size_t length : lengths) {
    std::string bytes(length, '\0');
    for (char &byte : bytes)
      byte = (char)(rand() & 0xFF);
    std::string rel = "data-" + std::to_string(length);
    write_file(rel, bytes);
    EXPECT_EQ(cksum_in_chunks(bytes), coreutils_cksum(rel)) << "length " << length;
  }
}
