#!/usr/bin/env python3
"""contrast.py -- text against its background in regions of a screenshot.

Usage: contrast.py PNG MIN_RATIO NAME=WxH+X+Y...
For each region: its background, the colour most of its pixels have, and
its text, the pixel colour of the highest contrast ratio (WCAG's relative
luminance) against that background. Prints one line a region and exits 1
when a region's ratio is below MIN_RATIO (a text drawn in its background's
colour, or too close to it, cannot be read).
"""
import re
import subprocess
import sys
from collections import Counter


def luminance(rgb):
    def channel(c):
        c = c / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def pixels(png, crop):
    out = subprocess.run(["convert", png, "-crop", crop, "+repage", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines()[1:]:
        m = re.search(r"\((\d+),(\d+),(\d+)", line)
        if m:
            yield tuple(int(v) for v in m.groups())


def main():
    png, least = sys.argv[1], float(sys.argv[2])
    failed = 0
    for region in sys.argv[3:]:
        name, crop = region.split("=", 1)
        counts = Counter(pixels(png, crop))
        if not counts:
            print(f"{name}: no pixels in {crop}")
            failed = 1
            continue
        background = counts.most_common(1)[0][0]
        text = max(counts, key=lambda c: ratio(c, background))
        got = ratio(text, background)
        verdict = "ok" if got >= least else "TOO LOW"
        print(f"{name}: text {text} on {background}: {got:.2f}:1 {verdict}")
        failed |= got < least
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
