#!/usr/bin/env python3
"""Makes the benchmark's lists in FOLDER: a 512-entry list of realistic
entries, a 1 MiB and a 256 MiB list of 512 groups of 256-byte and 64 KiB
lines, a 1 GiB list of one line, two JSON lists of nearly 16 MiB, their
keys in the usual order and the other way round, a line of 2 Mi
characters to substitute in UTF-8, Windows-1252 and UTF-16, and lists of
8 and 16 MiB with 4,000 and 8,000 edits of them. With `small` after FOLDER,
only the 512-entry list, or a list of ENTRIES such entries.

usage: make_inputs.py FOLDER [small [ENTRIES]]"""
import os
import random
import sys

folder = sys.argv[1]
rng = random.Random(512)
towns = ["Portland, OR", "Ames, IA", "Cleveland, OH", "Jacksonville, FL",
         "Anchorage, AK", "Tucson, AZ", "Duluth, MN", "Bangor, ME"]
topics = ["Fishing reports, Ham radio, shareware on CD-ROM",
          "Door games: LORD, TradeWars 2002, Usurper",
          "Programming echoes: C, Pascal, assembler",
          "Agriculture news, weather maps, QWK mail"]


def phone():
    return f"({rng.randint(201, 989)}) 555-{rng.randint(100, 199):04d}"


def entry(number):
    return [f"Board Number {number:03d}", phone(), rng.choice(towns), phone(),
            rng.choice(["2400", "9600", "14400", "28800"]), rng.choice(topics),
            f"Sysop: Operator {number}", "FidoNet 1:105/%d  Open 24 hours" % number]


def write(name, chunks):
    with open(os.path.join(folder, name), "wb") as out:
        for chunk in chunks:
            out.write(chunk)


os.makedirs(os.path.join(folder, "small"), exist_ok=True)
small = int(sys.argv[3]) if sys.argv[2:3] == ["small"] and len(sys.argv) > 3 else 512
write("small/BBSLIST.DAT",
      ["".join(line + "\r\n" for line in entry(n)).encode() for n in range(small)])

if sys.argv[2:3] == ["small"]:
    sys.exit(0)

# Two JSON lists of nearly 16 MiB, all an import takes, one with each
# entry's keys in the dump's order and one with them the other way round.
os.makedirs(os.path.join(folder, "json"), exist_ok=True)
labels = ["name"] + [f"line{i}" for i in range(2, 9)]
for order, keys in (("usual", labels + ["value"]), ("reversed", ["value"] + labels[::-1])):
    with open(os.path.join(folder, "json", order + ".json"), "w") as out:
        out.write("[\n")
        for n in range(512):
            fields = [f'"{key}": 0' if key == "value" else f'"{key}": "{chr(97 + n % 26) * 3900}"'
                      for key in keys]
            out.write("  {" + ", ".join(fields) + "}" + (",\n" if n < 511 else "\n"))
        out.write("]\n")

# One line of 2 Mi characters that code page 437 lacks, each with a
# substitute, in each encoding the import reads: 4 MiB of UTF-8.
os.makedirs(os.path.join(folder, "substitutes"), exist_ok=True)
line = "\u00e3" * (2 << 20) + "\n"
for name, codec, mark in (("utf-8", "utf-8", b""), ("windows-1252", "cp1252", b""),
                          ("utf-16", "utf-16-le", b"\xff\xfe")):
    write(f"substitutes/{name}.txt", [mark + line.encode(codec)])

# Lists of the shortest entries there are, nearly 8 and 16 MiB, and edits
# of each: deletes all through it, texts set, entries moved to the front.
os.makedirs(os.path.join(folder, "edits"), exist_ok=True)
for mib, count in ((8, 4000), (16, 8000)):
    entries = ((mib << 20) - 4096) // 20
    write(f"edits/list-{mib}.dat", [b"%04x\r\n" % (n & 0xFFFF) + b"\r\n" * 7
                                    for n in range(entries)])
    edits = []
    for n in range(count):
        kind = n % 4
        if kind == 0:
            edits.append('{"op": "delete", "entry": %d}' % (1 + (n * 7919) % (entries - n)))
        elif kind == 1:
            edits.append('{"op": "set", "entry": %d, "field": "line3", "text": "Ames, IA"}'
                         % (1 + (n * 104729) % (entries - n)))
        elif kind == 2:
            edits.append('{"op": "move", "entry": %d, "to": %d}'
                         % (1 + (n * 1299709) % (entries - n), 1 + n % 512))
        else:
            edits.append('{"op": "cut", "entry": %d, "field": "name"}' % (1 + n % 512))
    write(f"edits/edits-{count}.json", [("[\n" + ",\n".join(edits) + "\n]\n").encode()])

# CSV of 16 MiB, each beside the same bytes for the text import: nothing
# but line ends, rows of empty cells, and 512 rows of long cells.
os.makedirs(os.path.join(folder, "csv"), exist_ok=True)
sixteen = 16 << 20
write("csv/ends.csv", [b"\n" * sixteen])
write("csv/cells.csv", [(b"," * 7 + b"\n") * (sixteen // 8)])
long_row = (b"The Lighthouse BBS,(503) 555-0142,\"Portland, OR\"," +
            b"x" * (sixteen // 512 - 60) + b"\r\n")
write("csv/long.csv", [(b"name,line2,line3,line6\r\n" + long_row * 512)[:sixteen]])

os.makedirs(os.path.join(folder, "mebibyte"), exist_ok=True)
short_line = b"w" * 254 + b"\r\n"
write("mebibyte/BBSLIST.DAT", (short_line for _ in range(512 * 8)))

os.makedirs(os.path.join(folder, "long"), exist_ok=True)
line = b"x" * (64 * 1024 - 2) + b"\r\n"
write("long/BBSLIST.DAT", (line for _ in range(512 * 8)))

os.makedirs(os.path.join(folder, "huge"), exist_ok=True)
huge = b"y" * (1 << 20)
write("huge/BBSLIST.DAT", (huge for _ in range(1024)))
