// Time.cpp -- the clock is millis() plus an offset set by setTime()
#include "Time.h"
#include <Arduino.h>

// Counts seconds in sysTime and catches up with millis() whenever now() is called. The date
// getters each take a fresh now() and split it with breakTime(), so two calls can straddle a
// second.
static time_t sysTime = 0;
static unsigned long prevMillis = 0;

time_t now() {
  while (millis() - prevMillis >= 1000) {
    sysTime++;
    // Adding 1000 keeps the remainder: at 2500 ms two seconds are counted and 500 ms carry over.
    prevMillis += 1000;
  }
  return sysTime;
}

void setTime(time_t t) {
  sysTime = t;
  prevMillis = millis();
}

static tmElements_t tm_now() {
  tmElements_t tm;
  breakTime(now(), tm);
  return tm;
}

int hour() {
  return tm_now().Hour;
}
int minute() {
  return tm_now().Minute;
}
int second() {
  return tm_now().Second;
}
int day() {
  return tm_now().Day;
}
int month() {
  return tm_now().Month;
}
int year() {
  return tm_now().Year + 1970;
}

// Y is an offset from 1970, so 30 tests the year 2000.
#define LEAP_YEAR(Y)                                                                               \
  (((1970 + (Y)) > 0) && !((1970 + (Y)) % 4) && (((1970 + (Y)) % 100) || !((1970 + (Y)) % 400)))
static const uint8_t monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void breakTime(time_t timeInput, tmElements_t &tm) {
  uint32_t time = timeInput;
  tm.Second = time % 60;
  time /= 60;
  tm.Minute = time % 60;
  time /= 60;
  tm.Hour = time % 24;
  time /= 24;
  tm.Wday = ((time + 4) % 7) + 1; // 1 January 1970 was a Thursday
  uint8_t year = 0;
  unsigned long days = 0;
  while ((unsigned)(days += (LEAP_YEAR(year) ? 366 : 365)) <= time)
    year++;
  tm.Year = year;
  // The loop overshoots by one year, so that year is taken back. Day 365 leaves year 1 and day 0,
  // 1 January 1971.
  days -= LEAP_YEAR(year) ? 366 : 365;
  time -= days;
  uint8_t month;
  for (month = 0; month < 12; month++) {
    // Months count from 0 here, so 1 is February.
    uint8_t monthLength = (month == 1 && LEAP_YEAR(year)) ? 29 : monthDays[month];
    if (time >= monthLength)
      time -= monthLength;
    else
      break;
  }
  tm.Month = month + 1;
  tm.Day = time + 1;
}
