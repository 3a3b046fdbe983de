// png_image.cc -- decoding the PNG pictures of the payload table with libpng

#include "app/png_image.h"

#include <setjmp.h>
#include <string.h>

#include <new>

#include "payload/payload.h"

// FLTK wants a pixel pointer up front: start empty, fill in after decoding.
png_image::png_image(int index) : Fl_RGB_Image(NULL, 0, 0, 3, 0), cursor() {
  load_entry(index);
}

png_image::png_image(const char *name) : png_image(name ? payload_find(name) : -1) {}

// Bytes per pixel after decoding, from the colour type as stored in the
// file: grey or RGB, plus alpha when the file has an alpha channel or a
// transparency chunk (which is turned into one).
static int channel_count(png_structp png, png_infop info) {
  int color_type = png_get_color_type(png, info);
  int has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  int channels = (color_type & PNG_COLOR_MASK_COLOR) ? 3 : 1;
  if ((color_type & PNG_COLOR_MASK_ALPHA) || has_trns)
    channels++;
  return channels;
}

// Asks libpng for 8 bits per channel, palettes as RGB and transparency as
// alpha, so that every file delivers exactly channel_count() bytes a pixel.
// @returns the number of passes png_read_rows must make (1, or 7 if interlaced)
static int set_transforms(png_structp png, png_infop info) {
  int bit_depth = png_get_bit_depth(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE)
    png_set_expand(png);
  if (bit_depth < 8) {
    png_set_packing(png);
    png_set_expand(png);
  }
  if (bit_depth == 16)
    png_set_strip_16(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  return png_set_interlace_handling(png);
}

// Fully transparent RGBA pixels get black colour, whatever the file stored
// under them, so that scaling or blending never shows it.
static void zero_transparent_colour(unsigned char *pixels, size_t pixel_count) {
  for (size_t i = 0; i < pixel_count; i++) {
    unsigned char *pixel = pixels + 4 * i;
    if (pixel[3] == 0)
      pixel[0] = pixel[1] = pixel[2] = 0;
  }
}

void png_image::load_entry(int index) {
  if ((unsigned)index >= (unsigned)payload.count)
    return;
  // Drop an earlier picture so that loading again cannot leak it.
  uncache();
  if (alloc_array) {
    unsigned char *old_pixels = (unsigned char *)array;
    delete[] old_pixels;
  }
  array = NULL;
  alloc_array = 0;
  w(0);
  h(0);
  d(3);

  cursor.begin = cursor.pos = payload.data[index];
  cursor.end = cursor.begin + payload.sizes[index];

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  if (!png)
    return;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, NULL, NULL);
    return;
  }
  // Changed after setjmp and needed after a longjmp, so kept in memory.
  png_bytep *volatile rows = NULL;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_user_limits(png, PNG_IMAGE_MAX_SIDE, PNG_IMAGE_MAX_SIDE);
    // Only IHDR, PLTE, tRNS, IDAT and IEND matter to a picture; skipping
    // the rest means no colour profile, text or other ancillary chunk is
    // ever allocated, inflated or applied.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, NULL, -1);
    png_set_read_fn(png, &cursor, read_entry_bytes);
    png_read_info(png, info);

    int width = (int)png_get_image_width(png, info);
    int height = (int)png_get_image_height(png, info);
    int depth = channel_count(png, info);
    int passes = set_transforms(png, info);
    png_read_update_info(png, info);
    // The user limits keep these products far from overflowing.
    size_t row_size = (size_t)width * depth;
    size_t array_size = row_size * height;
    if (png_get_rowbytes(png, info) != row_size)
      png_error(png, "decoded row size differs from the expected one");
    if (array_size > PNG_IMAGE_MAX_BYTES || array_size > Fl_RGB_Image::max_size())
      png_error(png, "picture too large");

    // The image owns the array from here on, so a later libpng error
    // leaves it to the destructor; rows not decoded stay 0.
    unsigned char *pixels = new (std::nothrow) unsigned char[array_size]();
    rows = new (std::nothrow) png_bytep[height];
    if (!pixels || !rows) {
      delete[] pixels;
      png_error(png, "out of memory for the picture");
    }
    array = pixels;
    alloc_array = 1;
    w(width);
    h(height);
    d(depth);
    for (int i = 0; i < height; i++)
      rows[i] = pixels + i * row_size;

    for (int pass = 0; pass < passes; pass++)
      png_read_rows(png, rows, NULL, height);
    if (depth == 4)
      zero_transparent_colour(pixels, (size_t)width * height);
    png_read_end(png, info);
  }
  delete[] rows;
  png_destroy_read_struct(&png, &info, NULL);
}

void png_image::read_entry_bytes(png_structp png, png_bytep dst, png_size_t length) {
  if (length == 0)
    return;
  EntryCursor *at = (EntryCursor *)png_get_io_ptr(png);
  size_t left = (size_t)(at->end - at->pos);
  size_t copied = length < left ? length : left;
  memcpy(dst, at->pos, copied);
  at->pos += copied;
  // A file cut short, or a chunk claiming more bytes than the entry has:
  // stop at once rather than feed libpng zeros for up to 2 GiB.
  if (copied < length)
    png_error(png, "the picture ends early");
}
