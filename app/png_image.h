// png_image.h -- pictures decoded from the PNG entries of the payload table
//
// The installer carries its pictures as PNG files in the payload; a
// png_image decodes one of them, straight from the entry's bytes in memory,
// into an RGB(A) or grey(+alpha) image with 8 bits per channel that FLTK
// draws as a widget's label image. A missing entry or a file that does not
// decode leaves the image empty (0x0, depth 3, no pixels).

#ifndef PELLIXKIT_APP_PNG_IMAGE_H
#define PELLIXKIT_APP_PNG_IMAGE_H

#include "app/png_lib.h"
#include <FL/Fl_RGB_Image.H>

// Largest picture side libpng accepts; the installer's pictures are a few
// hundred pixels, so anything far larger is a broken or hostile file.
#define PNG_IMAGE_MAX_SIDE 16384
// Largest pixel array (w * h * d bytes) a picture may need.
#define PNG_IMAGE_MAX_BYTES (64u * 1024 * 1024)

// Where the decoder stands within one payload entry. The pointers point
// into the payload table and are never freed.
struct EntryCursor {
  const unsigned char *begin; // the entry's first byte
  const unsigned char *pos;   // the next byte to hand to libpng
  const unsigned char *end;   // one past the entry's last byte
};

class png_image : public Fl_RGB_Image {
public:
  // Decodes payload entry `index` (as payload_find returns it); an index
  // outside the table, -1 included, gives an empty image.
  explicit png_image(int index);
  // Decodes the entry named exactly `name` (case-sensitive); an absent or
  // null name gives an empty image.
  explicit png_image(const char *name);
  // The base class frees the pixel array the image owns.
  virtual ~png_image() {}

  // Replaces the image by the decoded entry `index`. An index outside the
  // table leaves the image as it is. A file that fails before its pixel
  // array exists leaves the image empty; one that fails later keeps its
  // size, and the rows not decoded are 0.
  void load_entry(int index);

  // libpng's read function: hands the next `length` bytes of the entry to
  // `dst`; a request that passes the entry's end ends the decoding with a
  // libpng error.
  static void read_entry_bytes(png_structp png, png_bytep dst, png_size_t length);

private:
  EntryCursor cursor; // the entry being decoded
};

#endif
