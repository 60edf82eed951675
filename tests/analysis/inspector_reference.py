#!/usr/bin/env python3
"""Hands the Windows test a table of byte strings (edges and random ones), lets it read every typed
inspector value of each in both byte orders and write each value back to bytes, then checks the texts
against struct, datetime and uuid and a LEB128 routine of its own, and the bytes written back against
the bytes read."""
import datetime
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid

*emulator, test_exe = sys.argv[1:]

WIDTH = {"binary": 1, "uint8": 1, "uint16": 2, "uint32": 4, "uint64": 8, "int8": 1, "int16": 2, "int32": 4,
         "int64": 8, "float16": 2, "float32": 4, "float64": 8, "unix32": 4, "unix64": 8, "filetime": 8,
         "dostime": 4, "guid": 16}
FORMAT = {"uint8": "B", "uint16": "H", "uint32": "I", "uint64": "Q", "int8": "b", "int16": "h", "int32": "i",
          "int64": "q", "float16": "e", "float32": "f", "float64": "d"}
EPOCH = datetime.datetime(1970, 1, 1)


def leb128(data, signed):
    """(value, length), or the reason there is none: 'too_few' or 'out_of_range' for 64 bits."""
    value, shift = 0, 0
    for i, b in enumerate(data):
        value |= (b & 0x7F) << shift
        shift += 7
        if b & 0x80 == 0:
            if signed and b & 0x40:
                value -= 1 << shift
            length = i + 1
            low, high = (-(1 << 63), 1 << 63) if signed else (0, 1 << 64)
            if length > 10 or not low <= value < high:
                return "out_of_range"
            return value, length
    return "out_of_range" if len(data) >= 10 else "too_few"


def leb128_bytes(value, signed):
    out = bytearray()
    while True:
        b = value & 0x7F
        value >>= 7
        done = (value == 0 and not b & 0x40) if signed else value == 0
        if signed and value == -1 and b & 0x40:
            done = True
        out.append(b if done else b | 0x80)
        if done:
            return bytes(out)


def iso(dt, fraction=""):
    return dt.isoformat() + fraction + "Z"


def expected(kind, order, data):
    """('ok', text, length) or (reason,)."""
    end = "<" if order == "le" else ">"
    if kind in ("uleb128", "sleb128"):
        r = leb128(data, kind == "sleb128")
        return (r,) if isinstance(r, str) else ("ok", str(r[0]), r[1])
    width = WIDTH[kind]
    if len(data) < width:
        return ("too_few",)
    chunk = data[:width]
    if kind == "binary":
        bits = format(chunk[0], "08b")
        return ("ok", "0b" + bits[:4] + "_" + bits[4:], 1)
    if kind in FORMAT:
        return ("ok", struct.unpack(end + FORMAT[kind], chunk)[0], width)
    if kind in ("unix32", "unix64"):
        seconds = struct.unpack(end + ("i" if kind == "unix32" else "q"), chunk)[0]
        try:
            return ("ok", iso(EPOCH + datetime.timedelta(seconds=seconds)), width)
        except OverflowError:
            return ("invalid_time",)
    if kind == "filetime":
        ticks = struct.unpack(end + "Q", chunk)[0]
        try:
            dt = datetime.datetime(1601, 1, 1) + datetime.timedelta(seconds=ticks // 10 ** 7)
        except OverflowError:
            return ("invalid_time",)
        return ("ok", iso(dt, ".%07d" % (ticks % 10 ** 7) if ticks % 10 ** 7 else ""), 8)
    if kind == "dostime":
        v = struct.unpack(end + "I", chunk)[0]
        date, time = v >> 16, v & 0xFFFF
        try:
            dt = datetime.datetime(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
                                   (time & 31) * 2)
        except ValueError:
            return ("invalid_time",)
        return ("ok", dt.isoformat(), 4)
    if kind == "guid":
        g = uuid.UUID(bytes_le=bytes(chunk)) if order == "le" else uuid.UUID(bytes=bytes(chunk))
        return ("ok", "{" + str(g).upper() + "}", 16)
    raise ValueError(kind)


def float_matches(kind, order, text, value, chunk):
    """The text names exactly the value the bytes hold, once rounded to the type."""
    if math.isnan(value):
        return text == ("-nan" if math.copysign(1.0, value) < 0 else "nan")
    try:
        read = float(text)
    except ValueError:
        return False
    end = "<" if order == "le" else ">"
    return struct.pack(end + FORMAT[kind], read) == chunk


def table():
    cases = [b"", b"\x00", b"\xff\x7f\x00", bytes(range(7)), bytes(range(15)), bytes(range(16)), bytes(range(40))]
    for end in "<>":
        for bits in (0x0000, 0x8000, 0x0001, 0x8001, 0x03FF, 0x0400, 0x3C00, 0x7BFF, 0xFBFF, 0x7C00, 0xFC00, 0x7E00,
                     0xFE00, 0x7C01, 0x3555):
            cases.append(struct.pack(end + "H", bits))
        for bits in (0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x3F800000, 0x3DCCCCCD, 0x7F7FFFFF,
                     0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7F800001, 0x7FFFFFFF, 0xFFFFFFFF):
            cases.append(struct.pack(end + "I", bits))
        for bits in (0, 1 << 63, 1, 0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x3FF0000000000000, 0x3FB999999999999A,
                     0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000,
                     0xFFF8000000000000, 0x7FF0000000000001, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000):
            cases.append(struct.pack(end + "Q", bits))
        # times: the ends of each type and one past them
        for seconds in (0, -1, 2 ** 31 - 1, -2 ** 31, 1700000000):
            cases.append(struct.pack(end + "i", seconds))
        for seconds in (253402300799, 253402300800, -62135596800, -62135596801, 2 ** 63 - 1, -2 ** 63, 1700000000):
            cases.append(struct.pack(end + "q", seconds))
        for ticks in (0, 1, 2650467743999999999, 2650467744000000000, 2 ** 64 - 1, 133500000001234567,
                      116444736000000000):
            cases.append(struct.pack(end + "Q", ticks))
        for date, time in ((0x5881, 0x6458), (0x0021, 0), (0x0000, 0), (0x0221, 0), (0x025D, 0), (0x005D, 0),
                           (0x0021, 0xBF7D), (0x0021, 0xC000), (0x0021, 0x001E), (0xFF9F, 0xBF7D), (0x01A1, 0)):
            cases.append(struct.pack(end + "I", date << 16 | time))
    for leb in (b"\x00", b"\x7f", b"\x40", b"\x3f", b"\x80\x01", b"\xe5\x8e\x26", b"\xc0\xbb\x78",
                b"\xff" * 9 + b"\x01", b"\xff" * 9 + b"\x02", b"\xff" * 9 + b"\x7f", b"\x80" * 9 + b"\x7f",
                b"\x80" * 9 + b"\x01", b"\x80" * 10 + b"\x00", b"\x80\x80", b"\x80" * 9, b"\x80" * 12,
                b"\x80\x00", b"\xff\x7f"):
        cases.append(leb)
    cases.append(uuid.UUID("00112233-4455-6677-8899-aabbccddeeff").bytes)
    rng = random.Random(20261219)
    for _ in range(300):
        cases.append(bytes(rng.randrange(256) for _ in range(rng.randrange(0, 21))))
    return cases


folder = tempfile.mkdtemp(prefix="ztr-inspector-")
try:
    cases = table()
    with open(os.path.join(folder, "bytes.txt"), "w") as f:
        for data in cases:
            f.write((data.hex() or "-") + "\n")
    env = dict(os.environ)
    # An emulator on a Unix host sees the host's root as drive Z:.
    env["ZTR_INSPECTOR_DIR"] = "Z:" + folder.replace("/", "\\") if emulator and os.name != "nt" else folder
    run = subprocess.run([*emulator, test_exe, "--gtest_color=no", "--gtest_filter=InspectorReference.*"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0 or "[  PASSED  ] 1 test" not in run.stdout:
        sys.exit("the export failed")
    failures, checked = [], 0
    with open(os.path.join(folder, "decoded.txt"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        index, kind, order, status, length, text, written = line.split("\t")
        data = cases[int(index)]
        want = expected(kind, order, data)
        checked += 1
        where = "%s %s %s" % (kind, order, data.hex())
        if status != want[0]:
            failures.append("%s: %s, Python says %s" % (where, status, want[0]))
            continue
        if status != "ok":
            continue
        if int(length) != want[2]:
            failures.append("%s: length %s, Python says %d" % (where, length, want[2]))
        if kind.startswith("float"):
            good = float_matches(kind, order, text, want[1], data[:want[2]])
        else:
            good = text == str(want[1])
        if not good:
            failures.append("%s: %r, Python says %r" % (where, text, want[1]))
        # Written back, the value gives its bytes again: a NaN keeps only its sign and the kind of
        # NaN, and a LEB128 comes back in its shortest form.
        back = bytes.fromhex(written) if written != "-" else None
        original = data[:want[2]]
        if kind.startswith("float") and math.isnan(want[1]):
            if back is None or len(back) != len(original) or not math.isnan(
                    struct.unpack(("<" if order == "le" else ">") + FORMAT[kind], back)[0]):
                failures.append("%s: NaN written back as %s" % (where, written))
        elif kind in ("uleb128", "sleb128"):
            if back != leb128_bytes(int(want[1]), kind == "sleb128"):
                failures.append("%s: written back as %s" % (where, written))
        elif back != original:
            failures.append("%s: written back as %s" % (where, written))
    expected_lines = len(cases) * len(WIDTH | {"uleb128": 0, "sleb128": 0}) * 2
    if checked != expected_lines:
        failures.append("%d values exported, %d expected" % (checked, expected_lines))
    if failures:
        sys.exit("%d of %d differ from Python:\n  " % (len(failures), checked) + "\n  ".join(failures[:40]))
    print("%d inspector values of %d byte strings match Python" % (checked, len(cases)))
finally:
    shutil.rmtree(folder, ignore_errors=True)
