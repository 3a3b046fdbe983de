// png_lib.h -- libpng's interface, without its claim on the name png_image
//
// libpng 1.6 calls a struct of its simplified API png_image, which is the
// name of the installer's picture class; here that struct is renamed
// png_simplified_image. Include libpng through this header only.

#ifndef PELLIXKIT_APP_PNG_LIB_H
#define PELLIXKIT_APP_PNG_LIB_H

#define png_image png_simplified_image
#include <png.h>
#undef png_image

#endif
