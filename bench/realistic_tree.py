#!/usr/bin/env python3
"""Gives a payload tree of the shipped shape real content, for size benchmarks.

Usage: realistic_tree.py SHAPE_TREE CONTENT_ROOT

SHAPE_TREE is a tree from tools/make_full_payload.py, whose stand-in files
repeat one random pattern (a long-range compressor squeezes them far more
than real files). Each of its stand-in files, in name order, is rewritten
in place with the next bytes of the regular files under CONTENT_ROOT (real
tool-chain files, read whole in name order, one after another), keeping
its size. What the installer reads as data keeps its bytes: the release
folders (criteria, locations, jars, classes), the driver package, the
pictures, the library descriptions, text files and the obsolete-file
markers. Symbolic links stay links.
"""

import os
import sys

KEPT_SUFFIXES = (".png", ".txt", ".inf", ".cat", ".jar", ".class")
MARKER = b"// this file no longer used\n"


def stand_ins(tree):
    """The files to rewrite, in name order."""
    for folder, dirs, files in os.walk(tree):
        dirs.sort()
        rel = os.path.relpath(folder, tree)
        if rel != "." and rel.split(os.sep)[0][:1].isdigit():
            dirs[:] = []
            continue  # a release folder
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path) or name.endswith(KEPT_SUFFIXES):
                continue
            if os.path.getsize(path) == len(MARKER):
                with open(path, "rb") as f:
                    if f.read() == MARKER:
                        continue
            yield path


def content(root):
    """The bytes of every regular file under root, in name order, in chunks."""
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                while True:
                    chunk = f.read(1 << 20)
                    if not chunk:
                        break
                    yield chunk


def main():
    tree, root = sys.argv[1:]
    source = content(root)
    pending = b""
    written = 0
    for path in stand_ins(tree):
        size = os.path.getsize(path)
        while len(pending) < size:
            try:
                pending += next(source)
            except StopIteration:
                sys.exit(f"{root} holds too few bytes for {tree}")
        with open(path, "wb") as f:
            f.write(pending[:size])
        pending = pending[size:]
        written += size
    print(f"rewrote {written} bytes of stand-in content with files of {root}")


if __name__ == "__main__":
    main()
