// DateStrings.cpp -- English month and day names
#include "Time.h"

// Looks up names by number, counting months from January as 1 and days from Sunday as 1. Slot 0
// holds the error text, which also serves numbers past the end.
static const char *const monthNames[] = {"Error",   "January",  "February", "March",  "April",
                                         "May",     "June",     "July",     "August", "September",
                                         "October", "November", "December"};
static const char *const dayNames[] = {"Error",     "Sunday",   "Monday", "Tuesday",
                                       "Wednesday", "Thursday", "Friday", "Saturday"};

const char *monthStr(uint8_t month) {
  return month <= 12 ? monthNames[month] : monthNames[0];
}

const char *dayStr(uint8_t day) {
  return day <= 7 ? dayNames[day] : dayNames[0];
}
