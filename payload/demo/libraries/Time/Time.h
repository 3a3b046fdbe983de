// Time.h -- timekeeping: seconds since 1970 broken into date and time
#ifndef _Time_h
#define _Time_h

#include <inttypes.h>

typedef unsigned long time_t;

typedef struct {
  uint8_t Second;
  uint8_t Minute;
  uint8_t Hour;
  uint8_t Wday; // day of week, sunday is day 1
  uint8_t Day;
  uint8_t Month;
  uint8_t Year; // offset from 1970
} tmElements_t;

time_t now();
void setTime(time_t t);
int hour();
int minute();
int second();
int day();
int month();
int year();
void breakTime(time_t time, tmElements_t &tm);
const char *monthStr(uint8_t month);
const char *dayStr(uint8_t day);

#endif
