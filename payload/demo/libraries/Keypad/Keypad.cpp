// Keypad.cpp -- drive one column low at a time and read which row follows it
#include "Keypad.h"

// Scans the matrix when getKey() is polled. The pin arrays and keymap are kept by pointer, so they
// must outlive the object.
Keypad::Keypad(char *userKeymap, byte *row, byte *col, byte numRows, byte numCols) {
  keymap = userKeymap;
  rowPins = row;
  columnPins = col;
  rows = numRows;
  columns = numCols;
  debounceTime = 10;
  lastScan = 0;
  for (byte r = 0; r < rows; r++)
    pinMode(rowPins[r], INPUT_PULLUP);
}

void Keypad::setDebounceTime(unsigned int debounce) {
  debounceTime = debounce < 1 ? 1 : debounce;
}

char Keypad::getKey() {
  // Debouncing only spaces out the scans; a held key is returned again by each one.
  if (millis() - lastScan < debounceTime)
    return NO_KEY;
  lastScan = millis();
  for (byte c = 0; c < columns; c++) {
    pinMode(columnPins[c], OUTPUT);
    digitalWrite(columnPins[c], LOW);
    for (byte r = 0; r < rows; r++) {
      if (digitalRead(rowPins[r]) == LOW) {
        pinMode(columnPins[c], INPUT);
        // With 3 columns, row 2 and column 1 give index 7.
        return keymap[r * columns + c];
      }
    }
    pinMode(columnPins[c], INPUT);
  }
  return NO_KEY;
}
