// entry_order.h -- puts the scanned table into its fixed order

#ifndef PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_ORDER_H
#define PELLIXKIT_PAYLOAD_GENERATOR_ENTRY_ORDER_H

// Sorts gen.entries: by group; in the tool chain regular files before
// aliases; in version groups by version directory; then by name, comparing
// bytes as unsigned values.
void order_entries(void);

#endif
