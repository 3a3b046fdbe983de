// entry_flags.h -- which entries start-up reads, and which an alias names

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_FLAGS_H
#define PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_FLAGS_H

// Sets the flags of every entry of the ordered gen.entries: PAYLOAD_AT_START
// for what start-up and the check before the first write read (the driver
// package, the top-level pictures, the library descriptions and pictures,
// each release's WINDOWS/*.txt, and every entry of at most SMALL_ENTRY_BYTES
// bytes, such as the obsolete-file markers); PAYLOAD_KEPT for each entry an
// alias stands for; PAYLOAD_ALIAS for each alias.
void mark_entries(void);

#endif
