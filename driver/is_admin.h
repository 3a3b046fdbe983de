// is_admin.h -- whether the installer runs with administrator rights

#ifndef PELLIXKIT_DRIVER_IS_ADMIN_H
#define PELLIXKIT_DRIVER_IS_ADMIN_H

// Asked afresh on every call; every failure along the way answers 0.
// @returns 1 if the process may act as an administrator, else 0
int is_admin(void);

#endif
