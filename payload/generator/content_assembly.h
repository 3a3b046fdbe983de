// content_assembly.h -- the content block of the generated payload, as assembler source

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_CONTENT_ASSEMBLY_H
#define PELLIXKIT_PAYLOAD_GENERATOR_CONTENT_ASSEMBLY_H

#include <stdio.h>

// The global symbol at the start of the content block.
extern const char content_symbol[];

// Writes payload_content.S: a read-only section holding the packed content
// (content_packing.h) through one .incbin.
// @returns 0
int emit_content_assembly(FILE *out);

#endif
