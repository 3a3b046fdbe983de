// png_image_fuzz.cc -- fuzz target: a picture decoded from a payload entry

#include "app/png_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_payload_set("pellix_icon.png", data, size);
  png_image image(0);
  // Every pixel the image claims must be there and readable.
  const unsigned char *pixels = (const unsigned char *)image.array;
  size_t bytes = pixels ? (size_t)image.w() * image.h() * image.d() : 0;
  unsigned sum = 0;
  for (size_t i = 0; i < bytes; i++)
    sum += pixels[i];
  return sum == 0xFFFFFFFFu; // keeps the reads; libFuzzer ignores the value
}
