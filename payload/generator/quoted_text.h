// quoted_text.h -- text as a double-quoted literal that both C++ and GNU as read back exactly

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_QUOTED_TEXT_H
#define PELLIXKIT_PAYLOAD_GENERATOR_QUOTED_TEXT_H

#include <stdio.h>

// Writes `text` in double quotes: `"` and `\` escaped with a backslash,
// every byte outside printable ASCII and `?` (trigraphs) as a three-digit
// octal escape, so the literal is plain ASCII and means the same bytes to
// the C++ compiler and to the assembler.
void write_quoted(FILE *out, const char *text);

#endif
