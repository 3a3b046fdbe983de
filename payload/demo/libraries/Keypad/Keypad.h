// Keypad.h -- scan a matrix keypad of rows and columns
#ifndef KEYPAD_H
#define KEYPAD_H

#include <Arduino.h>

#define NO_KEY '\0'
#define makeKeymap(x) ((char *)x)

class Keypad {
public:
  Keypad(char *userKeymap, byte *row, byte *col, byte numRows, byte numCols);
  char getKey();
  void setDebounceTime(unsigned int debounce);

private:
  char *keymap;
  byte *rowPins;
  byte *columnPins;
  byte rows, columns;
  unsigned int debounceTime;
  unsigned long lastScan;
};

#endif
