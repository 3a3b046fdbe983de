// quoted_text.cc -- escape names and paths for the generated sources

#include "payload/generator/quoted_text.h"

void write_quoted(FILE *out, const char *text) {
  fputc('"', out);
  for (const unsigned char *at = (const unsigned char *)text; *at; at++) {
    if (*at == '"' || *at == '\\')
      fprintf(out, "\\%c", *at);
    else if (*at < 0x20 || *at >= 0x7f || *at == '?')
      fprintf(out, "\\%03o", *at);
    else
      fputc(*at, out);
  }
  fputc('"', out);
}
