// png_image_test.cc -- decoding PNG entries: PngSuite pixels, broken files, lookups

#include <dirent.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/png_image.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"

static const std::string suite_dir = PELLIXKIT_SHARED_DIR "/testdata/pngsuite/";
static const std::string crasher_dir = PELLIXKIT_SHARED_DIR "/testdata/png-crashers/";

// @returns the names of the .png files in `dir`, sorted
static std::vector<std::string> png_files(const std::string &dir) {
  std::vector<std::string> names;
  DIR *listing = opendir(dir.c_str());
  if (!listing)
    return names;
  while (struct dirent *entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
      names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Makes every .png file of `dir` a payload entry named like the file.
// @returns the file names, in table order
static std::vector<std::string> payload_from_dir(const std::string &dir) {
  std::vector<std::string> names = png_files(dir);
  std::vector<FixtureEntry> entries;
  for (const std::string &name : names)
    entries.push_back({name, file_bytes(dir + name)});
  payload_set(entries);
  return names;
}

// A decoded image is either empty or holds a full pixel array of its size.
static void expect_empty_or_whole(const png_image &image, const std::string &what) {
  if (!image.array) {
    EXPECT_EQ(image.w(), 0) << what;
    EXPECT_EQ(image.h(), 0) << what;
    EXPECT_EQ(image.d(), 3) << what;
    return;
  }
  EXPECT_GT(image.w(), 0) << what;
  EXPECT_GT(image.h(), 0) << what;
  EXPECT_TRUE(image.d() >= 1 && image.d() <= 4) << what;
  EXPECT_EQ(image.ld(), 0) << what;
  EXPECT_EQ(image.alloc_array, 1) << what;
}

static std::string entry_bytes(int index) {
  return std::string((const char *)payload.data[index], payload.sizes[index]);
}

// PngSuite names end in <colour type><kind><bit depth>, e.g. "basn3p04";
// "ftb..." and "ftp1..." files carry a tRNS chunk.
static int colour_type_of(const std::string &name) {
  return name[name.size() - 8] - '0';
}
static int bit_depth_of(const std::string &name) {
  return atoi(name.c_str() + name.size() - 6);
}
static bool has_trns(const std::string &name) {
  return name.find("ftb") != std::string::npos || name.find("ftp1") != std::string::npos;
}

// The PNG corpora come beside the repository, in ../shared/testdata/; a
// clone on its own has none, and the tests that read them are skipped.
class PngCorpusTest : public ::testing::Test {
protected:
  void require(const std::string &dir) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      GTEST_SKIP() << "the PNG corpus folder " << dir << " is missing";
  }
};

// Tests that read single PngSuite files.
class PngImageTest : public PngCorpusTest {
protected:
  void SetUp() override { require(suite_dir); }
};

// Tests over every PngSuite file.
class PngSuiteTest : public PngImageTest {
protected:
  void SetUp() override {
    PngImageTest::SetUp();
    if (IsSkipped())
      return;
    names = payload_from_dir(suite_dir);
    ASSERT_GT(names.size(), 50u) << "PngSuite not found in " << suite_dir;
  }
  std::vector<std::string> names;
};

class PngCrasherTest : public PngCorpusTest {
protected:
  void SetUp() override { require(crasher_dir); }
};

TEST_F(PngSuiteTest, DepthFollowsColourTypeAndTransparency) {
  static const struct {
    int colour_type;
    int depth;      // without a tRNS chunk
    int depth_trns; // with one
  } rules[] = {{0, 1, 2}, {2, 3, 4}, {3, 3, 4}, {4, 2, 2}, {6, 4, 4}};
  for (const std::string &name : names) {
    int expected = -1;
    for (const auto &rule : rules) {
      if (rule.colour_type == colour_type_of(name))
        expected = has_trns(name) ? rule.depth_trns : rule.depth;
    }
    png_image image(name.c_str());
    EXPECT_EQ(image.w(), 32) << name;
    EXPECT_EQ(image.h(), 32) << name;
    EXPECT_EQ(image.d(), expected) << name;
    EXPECT_EQ(image.ld(), 0) << name;
    EXPECT_NE(image.array, nullptr) << name;
  }
}

// "ibasn0g08" and "interlaced_ibasn0g01" are twins of "basn0g08" and "basn0g01".
TEST_F(PngSuiteTest, InterlacedImagesEqualTheirTwins) {
  int twins = 0;
  for (const std::string &name : names) {
    std::string twin = name;
    if (twin.compare(0, 11, "interlaced_") == 0)
      twin.erase(0, 11);
    if (twin[0] != 'i')
      continue;
    twin.erase(0, 1);
    png_image image(name.c_str()), expected(twin.c_str());
    ASSERT_NE(expected.array, nullptr) << twin << ", twin of " << name;
    ASSERT_EQ(image.d(), expected.d()) << name;
    ASSERT_EQ(image.w() * image.h(), expected.w() * expected.h()) << name;
    EXPECT_EQ(memcmp(image.array, expected.array, (size_t)image.w() * image.h() * image.d()), 0)
        << name << " differs from " << twin;
    twins++;
  }
  EXPECT_GT(twins, 20);
}

// libpng's simplified reader, as RGBA, is the reference. It would apply a
// gAMA chunk and treats 16-bit files as linear light, so files with gAMA
// are left to their twins and 16-bit files are read as linear RGBA, which
// keeps opaque colours and alpha exact (high byte) but premultiplies.
TEST_F(PngSuiteTest, PixelsMatchLibpngSimplifiedReader) {
  int compared = 0;
  for (int index = 0; index < payload.count; index++) {
    std::string name = names[index], bytes = entry_bytes(index);
    if (bytes.find("gAMA") != std::string::npos)
      continue;
    bool wide = bit_depth_of(name) == 16;
    png_simplified_image ref;
    memset(&ref, 0, sizeof ref);
    ref.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&ref, bytes.data(), bytes.size())) << name;
    ref.format = wide ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
    std::vector<unsigned char> ref_pixels(PNG_IMAGE_SIZE(ref));
    ASSERT_TRUE(png_image_finish_read(&ref, NULL, ref_pixels.data(), 0, NULL)) << name;

    png_image image(name.c_str());
    ASSERT_NE(image.array, nullptr) << name;
    int d = image.d(), mismatch = -1;
    for (int i = 0; i < 32 * 32 && mismatch < 0; i++) {
      const unsigned char *px = image.array + i * d;
      int want[4];
      for (int c = 0; c < 4; c++)
        want[c] =
            wide ? ((const png_uint_16 *)ref_pixels.data())[i * 4 + c] >> 8 : ref_pixels[i * 4 + c];
      int got[4] = {px[0], px[d >= 3 ? 1 : 0], px[d >= 3 ? 2 : 0], d % 2 == 0 ? px[d - 1] : 255};
      bool transparent = want[3] == 0;
      if (transparent && d == 4)
        want[0] = want[1] = want[2] = 0; // fully transparent RGBA pixels are zeroed
      // The linear reference premultiplies: only opaque colours are exact.
      bool colour_known = !wide || want[3] == 255 || (transparent && d == 4);
      for (int c = colour_known ? 0 : 3; c < 4; c++) {
        if (got[c] != want[c])
          mismatch = i;
      }
    }
    EXPECT_EQ(mismatch, -1) << name << ": first differing pixel";
    compared++;
  }
  EXPECT_GT(compared, 20);
}

TEST_F(PngImageTest, IndexOutsideTheTableGivesAnEmptyImage) {
  payload_set({{"pic.png", file_bytes(suite_dir + "basn2c08.png")}});
  for (int index : {-1, 1, 5394, INT_MIN}) {
    png_image image(index);
    EXPECT_EQ(image.w(), 0) << "index " << index;
    EXPECT_EQ(image.h(), 0) << "index " << index;
    EXPECT_EQ(image.d(), 3) << "index " << index;
    EXPECT_EQ(image.array, nullptr) << "index " << index;
  }
}

TEST_F(PngImageTest, NameMustMatchExactly) {
  payload_set({{"libraries/Pic.png", file_bytes(suite_dir + "basn0g08.png")},
               {"pic.png", file_bytes(suite_dir + "basn6a08.png")}});
  static const struct {
    const char *name;
    int depth; // 0: stays empty
  } cases[] = {{"libraries/Pic.png", 1},
               {"pic.png", 4},
               {"libraries/pic.png", 0},
               {"Pic.png", 0},
               {"libraries/Pic.pn", 0},
               {"", 0},
               {NULL, 0}};
  for (const auto &row : cases) {
    png_image image(row.name);
    const char *label = row.name ? row.name : "(null)";
    EXPECT_EQ(image.w(), row.depth ? 32 : 0) << label;
    EXPECT_EQ(image.d(), row.depth ? row.depth : 3) << label;
  }
}

TEST_F(PngImageTest, LoadingAgainReplacesThePicture) {
  payload_set(
      {{"small.png", file_bytes(suite_dir + "basn0g01.png")}, {"broken.png", "\x89PNG\r\n\x1a\n"}});
  png_image image(0);
  image.load_entry(-1); // outside the table: nothing changes
  EXPECT_EQ(image.d(), 1);
  image.load_entry(0);
  EXPECT_EQ(image.w(), 32);
  image.load_entry(1); // the earlier pixels are freed, not leaked
  EXPECT_EQ(image.w(), 0);
  EXPECT_EQ(image.array, nullptr);
}

TEST_F(PngImageTest, EntryCutShortKeepsItsSize) {
  std::string bytes = file_bytes(suite_dir + "basn2c08.png");
  payload_set({{"cut.png", bytes.substr(0, 90)}}); // in the middle of the image data
  png_image image(0);
  EXPECT_EQ(image.w(), 32);
  EXPECT_EQ(image.h(), 32);
  EXPECT_EQ(image.d(), 3);
  EXPECT_NE(image.array, nullptr);
}

// Every prefix of a few files, one per kind of decoding path.
TEST_F(PngImageTest, EveryTruncationEndsCleanly) {
  for (const char *file : {"basn3p02.png", "ibasn6a08.png", "interlaced_iftbbn0g02.png"}) {
    std::string bytes = file_bytes(suite_dir + file);
    for (size_t size = 0; size < bytes.size(); size++) {
      payload_set({{"cut.png", bytes.substr(0, size)}});
      png_image image(0);
      expect_empty_or_whole(image, std::string(file) + " cut at " + std::to_string(size));
    }
  }
}

TEST_F(PngCrasherTest, BrokenAndHostileFilesEndCleanly) {
  std::vector<std::string> names = payload_from_dir(crasher_dir);
  ASSERT_GT(names.size(), 10u) << "no crashers in " << crasher_dir;
  for (const std::string &name : names) {
    png_image image(name.c_str());
    expect_empty_or_whole(image, name);
  }
}

// Sizes libpng would accept but whose pixels are absurd for a picture.
TEST_F(PngImageTest, OversizedHeaderStaysEmpty) {
  std::string header = file_bytes(suite_dir + "basn6a08.png");
  static const struct {
    unsigned width, height;
  } cases[] = {{16384, 16384}, {16385, 1}, {0x7fffffff, 0x7fffffff}};
  for (const auto &row : cases) {
    std::string bytes = header;
    for (int i = 0; i < 4; i++) {
      bytes[16 + i] = (char)(row.width >> (24 - 8 * i));
      bytes[20 + i] = (char)(row.height >> (24 - 8 * i));
    }
    // Keep the IHDR checksum valid so that only the size is wrong.
    uLong crc = crc32(0, (const Bytef *)bytes.data() + 12, 17);
    for (int i = 0; i < 4; i++)
      bytes[29 + i] = (char)(crc >> (24 - 8 * i));
    payload_set({{"big.png", bytes}});
    png_image image(0);
    EXPECT_EQ(image.array, nullptr) << row.width << "x" << row.height;
    EXPECT_EQ(image.w(), 0) << row.width << "x" << row.height;
  }
}
