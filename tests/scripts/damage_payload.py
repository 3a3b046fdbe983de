#!/usr/bin/env python3
"""Writes a copy of a program with one byte of its packed payload changed.

Usage: damage_payload.py PROGRAM PACKED OUT FRACTION

PACKED is the payload_content.zst the program was built around; its bytes
must occur exactly once in PROGRAM. The byte at FRACTION (0 to 1) of the way
through them is inverted in the copy OUT, which keeps PROGRAM's mode.
"""

import os
import shutil
import sys


def main():
    program, packed, out, fraction = sys.argv[1:]
    with open(program, "rb") as f:
        image = bytearray(f.read())
    with open(packed, "rb") as f:
        content = f.read()
    at = image.find(content)
    if at < 0 or image.find(content, at + 1) >= 0:
        sys.exit(f"{packed} is not found exactly once in {program}")
    offset = min(int(float(fraction) * len(content)), len(content) - 1)
    image[at + offset] ^= 0xFF
    with open(out, "wb") as f:
        f.write(image)
    shutil.copymode(program, out)
    print(f"changed the byte at {at + offset} ({offset} of {len(content)} into the payload)")


if __name__ == "__main__":
    main()
