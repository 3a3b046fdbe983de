#!/usr/bin/env python3
"""Writes a payload tree of the shipped shape, for tests and benchmarks.

Usage: make_full_payload.py OUT --content-bytes N

The table that pellixkit-payload makes from OUT has the shipped table's 5395
entries in its runs of indices, with N bytes of content in all. The control
files (criteria, locations), the driver package and the wizard pictures are
copied from payload/demo, so the sample folders of make_sample_arduino.py
pass detection against OUT; everything else is stand-in content named after
its entry. The same N always gives the same bytes.

How the runs come out of the generator's grouping (payload/generator/
entry_groups.cc) and its order (group, version directory, name):

  0-5        6 tool executables
  6-1539     arm/: 1140 files, then 394 symbolic links that become aliases
  1540-1541  cdcacm.cat, cdcacm.inf
  1542-1544  V/keywords.txt of the only three releases that have one:
             1.0.6, 1.6.1, 1.6.3 (the generator lists them again below)
  1545-1973  V/WINDOWS/, 429 entries (see WINDOWS_CLASSES)
  1974-2855  V/libraries/, 147 per version directory, 6 directories
  2856-2903  V/examples/, 8 per version directory
  2904-2936  examples/ (33)
  2937-3129  cores/ (193): keywords.txt, 3 obsolete-file markers, 189 sources
  3130-5351  libraries/ (2222): 72 libraries with 2136 files (48 of 30
             files, 24 of 29), 70 descriptions, 16 pictures
  5352-5354  armlib/ (3)
  5355-5358  the wizard pictures, final.png first by name
  5359-5393  the other files of the version directories (35, see VERSION_FILES)
  5394       pellixkit.txt, last of all groups

1.6.1 has no WINDOWS/ and 1 + 147 + 8 + 6 = 162 entries.

Files written by an install, every library ticked. Common to 1.0.6 and
1.6.7: 6 tools + 1534 arm (aliases are written as files) + 147 V/libraries
+ 8 V/examples + 33 examples + 190 cores (the 3 markers delete instead) +
2136 libraries + 3 armlib + 1 marker = 4058. 1.6.7 adds boards.txt,
platform.txt, keywords_pellix.txt, theme.txt and one .java file: 4063.
1.0.6 adds keywords.txt twice (1542 and 5359-5393), boards.txt,
keywords_pellix.txt, theme.txt and one .java file: 4064. Build notes
(patch_command.txt, java_versions.txt) are carried only. With no library
ticked, 2136 fewer.
"""

import argparse
import io
import os
import random
import struct
import sys
import zipfile
import zlib

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "payload", "demo")
RELEASES = ["1.0.6", "1.6.1", "1.6.3", "1.6.5-r5", "1.6.6", "1.6.7"]
MARKER_TEXT = b"// this file no longer used\n"
ZIP_DATE = (2016, 1, 10, 12, 0, 0)

# Class files per release: (pde.jar, arduino-core.jar). 1.6.7 patches 59 + 5
# = 64 members, 1.0.6 118. Each detected release also carries its criteria
# and locations files, a META-INF/MANIFEST.MF member per jar it patches and a
# whole copy of each such jar: 1.0.6 2 + 118 + 1 + 1 = 122, 1.6.7 2 + 64 + 2
# + 2 = 70, and 1.6.3, 1.6.5-r5, 1.6.6 2 + 73 + 2 + 2 = 79 each, 429 in all.
WINDOWS_CLASSES = {
    "1.0.6": (118, 0),
    "1.6.3": (68, 5),
    "1.6.5-r5": (68, 5),
    "1.6.6": (68, 5),
    "1.6.7": (59, 5),
}
JAR_COPY_VERSION = {"1.6.7": "1.27-beta1"}  # the others carry the 1.26 jars

# Top-level files of each version directory: 6 + 6 + 6 + 6 + 5 + 6 = 35.
# Only 1.0.6, 1.6.1 and 1.6.3 have keywords.txt.
VERSION_FILES = {
    "1.0.6": ["boards.txt", "keywords.txt", "keywords_pellix.txt", "theme.txt",
              "java_versions.txt", "processing/app/PellixSerialPortNames.java"],
    "1.6.1": ["boards.txt", "keywords.txt", "keywords_pellix.txt", "patch_command.txt",
              "platform.txt", "theme.txt"],
    "1.6.3": ["boards.txt", "keywords.txt", "keywords_pellix.txt", "java_versions.txt",
              "platform.txt", "theme.txt"],
    "1.6.5-r5": ["boards.txt", "keywords_pellix.txt", "patch_command.txt", "platform.txt",
                 "theme.txt", "java_versions.txt"],
    "1.6.6": ["boards.txt", "keywords_pellix.txt", "patch_command.txt", "platform.txt",
              "theme.txt"],
    "1.6.7": ["boards.txt", "keywords_pellix.txt", "patch_command.txt", "platform.txt",
              "theme.txt", "processing/app/PellixSerialPortNames.java"],
}

TOOLS = ["pellix.exe", "pellix_post_compile.exe", "pellix_reboot.exe", "pellix_restart.exe",
         "pellix_gateway.exe", "diskforge.exe"]

# Members that the criteria files check keep their Arduino bytes, so none
# of them may be among the class files.
PDE_CLASSES = [
    "processing/app/Preferences", "processing/app/SerialMonitor",
    "cc/arduino/packages/MonitorFactory", "processing/app/tools/PellixPorts",
    "processing/app/AbstractMonitor", "processing/app/EditorConsole",
    "processing/app/EditorHeader", "processing/app/EditorLineStatus",
    "processing/app/EditorStatus", "processing/app/EditorToolbar",
    "processing/app/SerialPlotter", "processing/app/Theme",
    "processing/app/UpdateCheck", "processing/app/tools/AutoFormat",
    "processing/app/tools/Archiver", "processing/app/tools/FixEncoding",
]
CORE_CLASSES = [
    "processing/app/Serial", "cc/arduino/packages/discoverers/PellixDiscovery",
    "processing/app/PreferencesData", "cc/arduino/packages/discoverers/SerialDiscovery",
    "processing/app/debug/Sizer",
]

VERSION_LIBRARIES = ["Servo", "SPI", "Wire", "EEPROM", "SoftwareSerial", "Ethernet", "SD",
                     "Firmata", "LiquidCrystal", "Stepper"]
OPTIONAL_LIBRARIES = [
    "AccelStepper", "Adafruit_CC3000", "Adafruit_GFX", "Adafruit_NeoPixel", "Adafruit_RA8875",
    "Adafruit_SSD1306", "Adafruit_ST7735", "Adafruit_VS1053", "ADC", "AltSoftSerial", "Audio",
    "Bounce", "Bounce2", "CapacitiveSensor", "DmxSimple", "DogLcd", "DS1307RTC", "EasyTransfer",
    "EasyTransferI2C", "Encoder", "FastCRC", "FastLED", "FlexCAN", "FlexiTimer2", "FreqCount",
    "FreqMeasure", "FreqMeasureMulti", "FrequencyTimer2", "i2c_t3", "ILI9341_t3", "IRremote",
    "Keypad", "LedControl", "LedDisplay", "LiquidCrystalFast", "LowPower", "MFRC522", "MIDI",
    "Metro", "MsTimer2", "NXPMotionSense", "OctoWS2811", "OneWire", "OSC", "Ping", "PS2Keyboard",
    "PulsePosition", "PWMServo", "RadioHead", "ResponsiveAnalogRead", "RF24", "RF24Network",
    "SerialFlash", "ShiftPWM", "Snooze", "SoftPWM", "SPIFlash", "ST7565", "TFT_ILI9163C",
    "Time", "TimeAlarms", "TimerOne", "TimerThree", "TinyGPS", "Tlc5940", "TouchScreen",
    "UTFT", "VirtualWire", "WS2812Serial", "x10", "XBee", "XPT2046_Touchscreen",
]
NO_DESCRIPTION = {"ShiftPWM", "x10"}  # 72 libraries, 70 descriptions
PICTURE_EVERY = 4  # every fourth library from the first: 18, of which 16 get one
PICTURES = 16

MULTILIBS = ["", "thumb/", "armv6-m/", "armv7-m/", "armv7e-m/", "armv7e-m/fpu/"]
# The multilib folders whose bits/ headers duplicate the default ones.
BITS_COPIES = ["thumb", "fpu", "armv6-m", "armv7-m", "armv7e-m", "armv7e-m/fpu",
               "armv7e-m/softfp", "armv7-ar/thumb", "armv7-ar/thumb/fpu",
               "armv7-ar/thumb/softfp", "armv7-r/thumb", "armv7-r/thumb/fpu",
               "armv7-a/thumb", "armv7-a/thumb/fpu", "armv8-m.base", "armv8-m.main",
               "armv8-m.main/fpu", "cortex-m7"]
GCC = "arm/lib/gcc/arm-none-eabi/4.8.4/"
CXX = "arm/arm-none-eabi/include/c++/4.8.4/"
ARM_FILES = 1140
ARM_ALIASES = 394


class Entry:
    """One file of the tree: fixed bytes, a link, or stand-in content.

    Stand-in content starts with `head` and gets a share of the free bytes
    in proportion to `weight`; `make(size)` builds it at its final size.
    """

    def __init__(self, path, data=None, link=None, weight=0, head=None, make=None):
        self.path = path
        self.link = link
        self.weight = weight
        self.head = data if data is not None else (head or f"{path}\n".encode())
        self.make = make
        self.size = len(self.head) if link is None else 0
        self.copies = 1  # times the generator lists it


def demo_bytes(rel):
    with open(os.path.join(DEMO, rel), "rb") as source:
        return source.read()


def spread(name, nominal):
    """A nominal full-scale size, varied by the name between 0.5 and 1.5 times."""
    return nominal * (500 + zlib.crc32(name.encode()) % 1000) // 1000


def standin(path, nominal, head=None, make=None):
    return Entry(path, weight=spread(path, nominal), head=head, make=make)


def padded(names, count, pad):
    """names, then pad.format(i) for i from 1, cut to exactly count."""
    names = list(names)
    i = 1
    while len(names) < count:
        names.append(pad.format(i))
        i += 1
    return names[:count]


# --- the tool chain --------------------------------------------------------

def arm_files():
    """The 1140 files of arm/ with a nominal size each, and the 394 links."""
    bin_tools = ["addr2line", "c++", "c++filt", "cpp", "elfedit", "gcc", "gcov", "gdb",
                 "gprof", "readelf", "size", "strings"]
    target_tools = ["ar", "as", "c++", "gcc", "ld", "ld.bfd", "nm", "objcopy", "objdump",
                    "ranlib", "strip"]
    files = [(f"arm/bin/arm-none-eabi-{t}.exe", 900_000) for t in bin_tools]
    files.append(("arm/bin/gccvar.bat", 2_000))
    files += [(f"arm/arm-none-eabi/bin/{t}.exe", 1_000_000) for t in target_tools]
    files += [(f"arm/libexec/gcc/arm-none-eabi/4.8.4/{t}", 12_000_000)
              for t in ["cc1.exe", "cc1plus.exe", "collect2.exe", "lto-wrapper.exe", "lto1.exe",
                        "liblto_plugin-0.dll"]]
    for multilib in MULTILIBS:
        files += [(f"{GCC}{multilib}{f}", 400_000 if f.endswith(".a") else 3_000)
                  for f in ["libgcc.a", "libgcov.a", "crtbegin.o", "crtend.o", "crti.o", "crtn.o"]]
        files += [(f"arm/arm-none-eabi/lib/{multilib}{f}", 1_500_000 if f.endswith(".a") else 2_000)
                  for f in ["libc.a", "libg.a", "libm.a", "libnosys.a", "librdimon.a",
                            "librdpmon.a", "libstdc++.a", "libsupc++.a", "crt0.o", "nano.specs",
                            "nosys.specs", "rdimon.specs"]]
    bits = [f"{CXX}arm-none-eabi/bits/{h}.h" for h in [
        "atomic_word", "basic_file", "c++allocator", "c++config", "c++io", "c++locale",
        "cpu_defines", "ctype_base", "ctype_inline", "cxxabi_forced", "cxxabi_tweaks",
        "error_constants", "extc++", "gthr", "gthr-default", "gthr-posix", "gthr-single",
        "messages_members", "opt_random", "os_defines", "stdc++", "stdtr1c++", "time_members"]]
    files += [(b, 12_000) for b in bits]
    newlib = [f"arm/arm-none-eabi/include/{h}.h" for h in [
        "assert", "ctype", "errno", "fcntl", "float", "inttypes", "limits", "locale", "math",
        "setjmp", "signal", "stdint", "stdio", "stdlib", "string", "time", "unistd", "wchar",
        "sys/types", "sys/stat", "sys/time", "machine/ieeefp"]]
    files += [(h, 8_000) for h in newlib]
    headers = padded([f"{CXX}{h}" for h in ["algorithm", "bitset", "map", "memory", "string",
                                            "vector", "bits/stl_tree.h", "bits/stl_vector.h"]],
                     ARM_FILES - len(files), CXX + "ext/pb_ds/detail/part_{:03d}.hpp")
    files += [(h, 12_000) for h in headers]

    links = [(f"arm/bin/arm-none-eabi-{t}.exe", f"arm/arm-none-eabi/bin/{t}.exe")
             for t in target_tools if t not in ("c++", "gcc")]
    links += [("arm/bin/arm-none-eabi-g++.exe", "arm/bin/arm-none-eabi-c++.exe"),
              ("arm/bin/arm-none-eabi-gcc-4.8.4.exe", "arm/bin/arm-none-eabi-gcc.exe"),
              ("arm/arm-none-eabi/bin/g++.exe", "arm/arm-none-eabi/bin/c++.exe")]
    for copy in BITS_COPIES:
        links += [(b.replace("/arm-none-eabi/bits/", f"/arm-none-eabi/{copy}/bits/"), b)
                  for b in bits]
    return files, links[:ARM_ALIASES]


# --- version directories ---------------------------------------------------

def stored_zip(members, filler_name, size):
    """A jar of exactly size bytes: members, then filler_name stored, padded."""
    def build(pad):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as jar:
            for name, data in members + [(filler_name, pad)]:
                jar.writestr(zipfile.ZipInfo(name, ZIP_DATE), data)
        return out.getvalue()
    empty = len(build(b""))
    return build(filler(filler_name, size - empty))


def class_entry(path, member):
    head = b"\xca\xfe\xba\xbe\x00\x00\x00\x32" + member.encode() + b"\n"
    return standin(path, 5_000, head=head)


def windows_entries(v):
    pde_count, core_count = WINDOWS_CLASSES[v]
    base = f"{v}/WINDOWS/"
    entries = [Entry(base + f, data=demo_bytes(base + f))
               for f in ["directory_criteria.txt", "locations.txt"]]
    jars = [("pde.jar", padded(PDE_CLASSES, pde_count, "processing/app/pellix/Support{:03d}"),
             "processing/app/Base.class", 800_000),
            ("arduino-core.jar", CORE_CLASSES[:core_count], "processing/app/BaseNoGui.class",
             1_400_000)]
    for jar, classes, main_class, jar_size in jars[:2 if core_count else 1]:
        members = [class_entry(f"{base}{jar}/{c}.class", f"{c}.class") for c in classes]
        manifest = f"Manifest-Version: 1.0\r\nImplementation-Version: Arduino {v}\r\n\r\n"
        entries += members
        entries.append(Entry(f"{base}{jar}/META-INF/MANIFEST.MF", data=manifest.encode()))
        copy = f"{base}{jar}.{JAR_COPY_VERSION.get(v, '1.26')}"
        # A valid jar at any size: the copy's classes are empty, its main
        # class takes up the rest.
        listed = [("META-INF/MANIFEST.MF", manifest.encode())] + [(f"{c}.class", b"")
                                                                  for c in classes]
        entries.append(standin(copy, jar_size, head=stored_zip(listed, main_class, 0),
                               make=lambda size, m=listed, f=main_class: stored_zip(m, f, size)))
    return entries


def library_files(name, count, version=None):
    """count file names of one library: its source, metadata, then examples."""
    ext = "pde" if version == "1.0.6" else "ino"
    return padded([f"{name}/{name}.h", f"{name}/{name}.cpp", f"{name}/keywords.txt",
                   f"{name}/library.properties", f"{name}/README.md"], count,
                  name + "/examples/Example{0}/Example{0}." + ext)


def version_entries(v):
    entries = []
    for i, lib in enumerate(VERSION_LIBRARIES):
        # 7 of 15 files and 3 of 14: 147 per version
        for rel in library_files(lib, 15 if i < 7 else 14, v):
            entries.append(standin(f"{v}/libraries/{rel}", 6_000))
    ext = "pde" if v == "1.0.6" else "ino"
    for sketch in ["01.Basics/AnalogReadSerial", "01.Basics/Blink", "01.Basics/DigitalReadSerial",
                   "01.Basics/Fade", "04.Communication/ASCIITable", "04.Communication/Dimmer",
                   "04.Communication/Graph", "04.Communication/PhysicalPixel"]:
        entries.append(standin(f"{v}/examples/{sketch}/{sketch.split('/')[1]}.{ext}", 2_000))
    for rel in VERSION_FILES[v]:
        if rel == "keywords.txt":
            # Listed twice by the generator; fixed so the content sum stays exact.
            keywords = f"# Pellix keywords for Arduino {v}\nPellix\tKEYWORD1\n".encode()
            entry = Entry(f"{v}/{rel}", data=keywords)
            entry.copies = 2
            entries.append(entry)
        else:
            entries.append(standin(f"{v}/{rel}", 20_000))
    if v in WINDOWS_CLASSES:
        entries += windows_entries(v)
    return entries


# --- the rest --------------------------------------------------------------

def core_entries():
    entries = [standin("cores/keywords.txt", 4_000)]
    entries += [Entry(f"cores/pellix/{h}", data=MARKER_TEXT)
                for h in ["Client.h", "Server.h", "Udp.h"]]
    sources = {
        "pellix": (70, ["Arduino.h", "HardwareSerial.h", "main.cpp", "wiring.c", "wiring.h"]),
        "pellix3": (80, ["Arduino.h", "WProgram.h", "avr/wdt.h", "core_pins.h", "mk20dx128.c",
                         "mk20dx128.h", "mk20dx256.ld", "pins_arduino.h"]),
        "usb_serial": (13, ["usb.c", "usb_api.cpp", "usb_api.h", "usb_private.h"]),
        "usb_hid": (13, ["usb.c", "usb_api.cpp", "usb_api.h", "usb_private.h"]),
        "usb_midi": (13, ["usb.c", "usb_api.cpp", "usb_api.h", "usb_private.h"]),
    }
    for core, (count, names) in sources.items():
        for rel in padded(names, count, "part{:02d}.c"):
            entries.append(standin(f"cores/{core}/{rel}", 15_000))
    return entries


def example_entries():
    groups = ["Serial", "Tutorial1", "Tutorial2", "USB_Joystick", "USB_Keyboard", "USB_Mouse",
              "USB_Serial", "USB_RawHID", "USB_FlightSim", "USB_MIDI", "USB_Disk"]
    return [standin(f"examples/Pellix/{g}/Example{i}/Example{i}.pde", 2_000)
            for g in groups for i in range(1, 4)]  # 11 * 3 = 33


def png(width, height, rgb):
    """A small valid PNG, one flat colour with a diagonal stripe."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(rgb) if (x - y) % 16 > 3 else b"\xff\xff\xff"
                                   for x in range(width))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def library_entries():
    entries = []
    with_picture = [lib for i, lib in enumerate(OPTIONAL_LIBRARIES) if i % PICTURE_EVERY == 0]
    for i, lib in enumerate(OPTIONAL_LIBRARIES):
        # 48 libraries of 30 files and 24 of 29: 2136
        for rel in library_files(lib, 30 if i < 48 else 29):
            entries.append(standin(f"libraries/{rel}", 6_000))
        if lib not in NO_DESCRIPTION:
            head = f"{lib}: an optional library for Pellix boards.\n".encode()
            entries.append(standin(f"libraries/{lib}.txt", 400, head=head))
        if lib in with_picture[:PICTURES]:
            colour = (zlib.crc32(lib.encode()) & 0xFFFFFF).to_bytes(3, "big")
            entries.append(Entry(f"libraries/{lib}.png", data=png(120, 40, colour)))
    return entries


def all_entries():
    entries = [standin(t, 400_000, head=b"MZ" + t.encode() + b"\n") for t in TOOLS]
    files, links = arm_files()
    entries += [standin(path, nominal) for path, nominal in files]
    entries += [Entry(path, link=target) for path, target in links]
    entries += [Entry(f, data=demo_bytes(f)) for f in
                ["cdcacm.cat", "cdcacm.inf", "final.png", "screenshot.png", "pellix_icon.png",
                 "pellix_main.png"]]
    for v in RELEASES:
        entries += version_entries(v)
    entries += example_entries() + core_entries() + library_entries()
    entries += [standin(f"armlib/libarm_cortexM{m}_math.a", 3_000_000) for m in ["0l", "4l", "4lf"]]
    entries.append(Entry("pellixkit.txt", data=b"1.27"))
    return entries


# --- sizes and content -----------------------------------------------------

def assign_sizes(entries, total):
    """Gives the free bytes to the stand-ins by weight, largest remainders first."""
    fixed = sum(e.size * e.copies for e in entries)
    free = total - fixed
    if free < 0:
        raise ValueError(f"--content-bytes must be at least {fixed}")
    weighted = [e for e in entries if e.weight]
    weights = sum(e.weight for e in weighted)
    shares = [(free * e.weight // weights, free * e.weight % weights, i)
              for i, e in enumerate(weighted)]
    left = free - sum(s for s, _, _ in shares)
    extra = {i for _, _, i in sorted(shares, key=lambda s: (-s[1], s[2]))[:left]}
    for (share, _, i), entry in zip(shares, weighted):
        entry.size += share + (i in extra)


PATTERN = random.Random(127).randbytes(1 << 20)


def filler(name, size):
    """size bytes of the pattern, from a place that depends on name."""
    start = zlib.crc32(name.encode()) % len(PATTERN)
    out = bytearray()
    while len(out) < size:
        out += PATTERN[start:start + size - len(out)]
        start = 0
    return bytes(out)


def content(entry):
    if entry.make:
        return entry.make(entry.size)
    return entry.head + filler(entry.path, entry.size - len(entry.head))


def write_tree(out, entries):
    for entry in entries:
        path = os.path.join(out, entry.path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if entry.link:
            os.symlink(os.path.relpath(os.path.join(out, entry.link), os.path.dirname(path)),
                       path)
            continue
        with open(path, "wb") as dest:
            dest.write(content(entry))


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a payload tree of the shipped shape.")
    parser.add_argument("out")
    parser.add_argument("--content-bytes", type=int, required=True)
    args = parser.parse_args(argv[1:])
    if os.path.lexists(args.out) and not (os.path.isdir(args.out) and not os.listdir(args.out)):
        print(f"make_full_payload: {args.out} exists and is not an empty folder",
              file=sys.stderr)
        return 1
    entries = all_entries()
    try:
        assign_sizes(entries, args.content_bytes)
    except ValueError as error:
        print(f"make_full_payload: {error}", file=sys.stderr)
        return 1
    write_tree(args.out, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
