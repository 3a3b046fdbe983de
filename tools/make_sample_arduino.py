#!/usr/bin/env python3
"""Makes a minimal Arduino folder that passes one release's criteria file.

Usage: make_sample_arduino.py [--real-size-jars] TREE RELEASE DEST

Reads TREE/RELEASE/WINDOWS/directory_criteria.txt and creates DEST with the
version file, every named file and folder, and jars whose checked members have
the first (checksum, size) pair of their line, so that the installer's release
detection and jar patching can be tried without a real Arduino installation.

With --real-size-jars the jars are filled with class-like members to the size
and member count of a real release's jars (REAL_JARS), so that the cost of
rewriting a jar is what it would be on a user's machine. The checked members
keep their bytes, and the same release always yields the same jars.
"""

import argparse
import io
import os
import random
import re
import sys
import zipfile

CKSUM_POLY = 0x04C11DB7
MASK = 0xFFFFFFFF
# Fixed timestamp so that the same release always yields the same jars.
ZIP_DATE = (2015, 12, 1, 12, 0, 0)
MANIFEST = b"Manifest-Version: 1.0\r\nCreated-By: make_sample_arduino\r\n\r\n"
# Members besides the checked ones, named like the classes that the payload's
# class files replace, so that patching meets both replaced and new members.
EXTRA_MEMBERS = {
    "pde.jar": ["processing/app/Preferences.class",
                "processing/app/SerialMonitor.class"],
    "arduino-core.jar": ["processing/app/Serial.class",
                         "processing/app/PreferencesData.class"],
}
# Real releases' jars, by the release's first three characters:
# jar name -> (bytes, members, manifest included).
REAL_JARS = {
    "1.0": {"pde.jar": (2_600_000, 1500)},
    "1.6": {"pde.jar": (1_300_000, 600), "arduino-core.jar": (1_300_000, 600)},
}
# Packages that the filler classes are spread over, as in Arduino's own jars.
FILLER_PACKAGES = ["processing/app", "processing/app/syntax", "processing/app/tools",
                   "processing/app/helpers", "cc/arduino/view", "cc/arduino/packages",
                   "cc/arduino/contributions"]
ZIPCKSUM = re.compile(r"([^ ]+) +((?:[0-9]+ +)+)(.+)")


def _make_table():
    table = []
    for byte in range(256):
        crc = byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ CKSUM_POLY) if crc & 0x80000000 else crc << 1
            crc &= MASK
        table.append(crc)
    return table


CRC_TABLE = _make_table()


def crc_update(crc, data):
    """Running CRC of POSIX cksum: MSB first, no reflection."""
    for byte in data:
        crc = ((crc << 8) & MASK) ^ CRC_TABLE[(crc >> 24) ^ byte]
    return crc


def length_bytes(length):
    """The length as cksum feeds it: least significant byte first, no zeros."""
    out = bytearray()
    while length:
        out.append(length & 0xFF)
        length >>= 8
    return bytes(out)


def cksum(data):
    return ~crc_update(crc_update(0, data), length_bytes(len(data))) & MASK


def _solve_gf2(columns, target):
    """Returns x with XOR of columns[i] over the set bits i of x == target."""
    rows = []  # (vector, combination of columns), distinct leading bits
    for i, vector in enumerate(columns):
        combo = 1 << i
        for row_vector, row_combo in rows:
            if vector ^ row_vector < vector:
                vector ^= row_vector
                combo ^= row_combo
        if vector:
            rows.append((vector, combo))
            rows.sort(reverse=True)
    x = 0
    for row_vector, row_combo in rows:
        if target ^ row_vector < target:
            target ^= row_vector
            x ^= row_combo
    if target:
        raise ValueError("checksum not reachable")
    return x


def steer(body, checksum):
    """Appends four bytes to body so that cksum of the result is checksum.

    The CRC is linear in the message bits for a fixed length, so the four
    bytes are found by solving a 32 by 32 system over GF(2).
    """
    tail = length_bytes(len(body) + 4)
    base = crc_update(crc_update(0, body + bytes(4)), tail)
    columns = [crc_update(0, (1 << i).to_bytes(4, "big") + bytes(len(tail)))
               for i in range(32)]
    x = _solve_gf2(columns, base ^ (~checksum & MASK))
    return body + x.to_bytes(4, "big")


def class_bytes(member, release, size):
    """Stand-in class file content of exactly size bytes."""
    text = f"sample {member} of Arduino {release}\n".encode()
    data = b"\xca\xfe\xba\xbe\x00\x00\x00\x32"
    while len(data) < size:
        data += text
    return data[:size]


def checked_member(member, release, checksum, size):
    if size < 4:
        raise ValueError(f"{member}: size {size} leaves no room to steer the checksum")
    return steer(class_bytes(member, release, size - 4), checksum)


def write_jar(path, members):
    """members: list of (name, bytes); a manifest comes first. path may be a
    file object."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as jar:
        for name, data in [("META-INF/MANIFEST.MF", MANIFEST)] + members:
            jar.writestr(zipfile.ZipInfo(name, ZIP_DATE), data,
                         compress_type=zipfile.ZIP_DEFLATED)


def jar_size(members):
    out = io.BytesIO()
    write_jar(out, members)
    return len(out.getvalue())


def filler_class(name, seed, random_bytes):
    """Class-like content: the magic, a constant pool of names that deflate
    well, then `random_bytes` that do not, like compiled code."""
    pool = "".join(f"{name[:-6]}$Inner{i};java/lang/Object;Ljava/lang/String;"
                   for i in range(8)).encode()
    return (b"\xca\xfe\xba\xbe\x00\x00\x00\x32" + pool
            + random.Random(seed).randbytes(random_bytes))


def fill_to_real_size(jar, members, release):
    """Adds filler classes to members (list of (name, bytes), manifest not
    counted) until the jar has its real member count and about its real size."""
    size, count = REAL_JARS.get(release[:3], {}).get(os.path.basename(jar), (0, 0))
    names = [f"{FILLER_PACKAGES[i % len(FILLER_PACKAGES)]}/Stock{i:04d}.class"
             for i in range(count - 1 - len(members))]

    def filled(random_bytes):
        return members + [(n, filler_class(n, f"{release} {jar} {n}", random_bytes))
                          for n in names]

    if not names:
        return members
    # The jar grows by about one byte per random byte of each filler class;
    # a second measure corrects for how deflate packs the rest around them.
    guess = max(0, (size - jar_size(filled(0))) // len(names))
    guess = max(0, guess + (size - jar_size(filled(guess))) // len(names))
    return filled(guess)


def parse_criteria(text):
    """Yields (kind, argument) per line of a known kind, as the checker reads them."""
    for line in text.split("\n"):
        for kind in ("dir:", "file:", "version:", "zipfile:", "zipcksum:"):
            if line.startswith(kind):
                yield kind, line[len(kind):]
                break


def parse_zipcksum(argument):
    """Returns (jar, first checksum, first size, member)."""
    match = ZIPCKSUM.fullmatch(argument)
    numbers = match.group(2).split() if match else []
    if len(numbers) < 2 or len(numbers) % 2:
        raise ValueError(f"malformed zipcksum line: {argument!r}")
    return match.group(1), int(numbers[0]), int(numbers[1]), match.group(3)


def inside(dest, relative):
    """The path of relative below dest; refuses names that leave dest."""
    normal = os.path.normpath(relative) if relative else "."
    if os.path.isabs(normal) or normal == ".." or normal.startswith(".." + os.sep):
        raise ValueError(f"path leaves the folder: {relative!r}")
    return os.path.join(dest, normal)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def build(criteria, release, dest, real_size_jars=False):
    jars = {}  # jar path -> {member: bytes}, in the order first named
    plain = []  # (kind, path) of the other lines
    for kind, argument in parse_criteria(criteria):
        if kind == "zipcksum:":
            jar, checksum, size, member = parse_zipcksum(argument)
            members = jars.setdefault(jar, {})
            if member not in members:
                members[member] = checked_member(member, release, checksum, size)
        else:
            plain.append((kind, argument))

    for jar, members in jars.items():
        for extra in EXTRA_MEMBERS.get(os.path.basename(jar), []):
            members.setdefault(extra, class_bytes(extra, release, 600))
        listed = list(members.items())
        if real_size_jars:
            listed = fill_to_real_size(jar, listed, release)
        path = inside(dest, jar)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_jar(path, listed)

    for kind, relative in plain:
        path = inside(dest, relative)
        if kind == "dir:":
            os.makedirs(path, exist_ok=True)
        elif kind == "version:":
            write_file(path, f"{release}\n".encode())
        elif relative in jars:
            continue
        elif kind == "zipfile:" or relative.endswith(".jar"):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write_jar(path, [])
        else:
            write_file(path, f"sample {relative} of Arduino {release}\n".encode())


def main(argv):
    parser = argparse.ArgumentParser(
        prog="make_sample_arduino.py",
        description="Makes a minimal Arduino folder that passes one release's criteria file.")
    parser.add_argument("--real-size-jars", action="store_true",
                        help="fill the jars to a real release's size and member count")
    parser.add_argument("tree")
    parser.add_argument("release")
    parser.add_argument("dest")
    args = parser.parse_args(argv[1:])
    tree, release, dest = args.tree, args.release, args.dest
    criteria_path = os.path.join(tree, release, "WINDOWS", "directory_criteria.txt")
    if not os.path.isfile(criteria_path):
        print(f"make_sample_arduino: no criteria file for release {release!r} "
              f"({criteria_path})", file=sys.stderr)
        return 1
    if os.path.lexists(dest) and not (os.path.isdir(dest) and not os.listdir(dest)):
        print(f"make_sample_arduino: {dest} exists and is not an empty folder; "
              "refusing to write into it", file=sys.stderr)
        return 1
    with open(criteria_path, "rb") as source:
        criteria = source.read().decode("ascii")
    try:
        os.makedirs(dest, exist_ok=True)
        build(criteria, release, dest, args.real_size_jars)
    except (ValueError, OSError) as error:
        print(f"make_sample_arduino: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
