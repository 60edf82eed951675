#!/usr/bin/env python3
"""Compares the strings the scanner finds with those of binutils' strings (-a -t d -n 4, ASCII and -e l) in
the built Zantor.exe and in random data; the test executable writes its findings beside each file.
Usage: strings_reference.py [EMULATOR...] TEST_EXE (an emulator such as Wine when cross-compiled)."""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

*emulator, test_exe = sys.argv[1:]
tool = shutil.which("strings") or shutil.which("x86_64-w64-mingw32-strings")
if tool is None:
    print("binutils' strings is not installed")
    sys.exit(1)


def windows_path(path):
    # An emulator on a Unix host sees the host's root as drive Z:.
    return "Z:" + path.replace("/", "\\") if emulator and os.name != "nt" else path


def reference(path, wide):
    args = [tool, "-a", "-t", "d", "-n", "4"] + (["-e", "l"] if wide else []) + [path]
    return parse(subprocess.run(args, stdout=subprocess.PIPE, check=True).stdout)


def parse(output):
    rows = []
    for line in output.split(b"\n")[:-1]:
        match = re.match(rb" *(\d+) (.*)$", line, re.S)
        if match is None:
            raise ValueError("unexpected line %r" % line)
        rows.append((int(match.group(1)), match.group(2)))
    return rows


folder = tempfile.mkdtemp(prefix="ztr-strings-")
files = []
try:
    program = os.path.join(os.path.dirname(os.path.abspath(test_exe)), "Zantor.exe")
    if not os.path.exists(program):
        print("Zantor.exe is not built beside " + test_exe)
        sys.exit(1)
    files.append(shutil.copy(program, os.path.join(folder, "Zantor.exe")))
    generator = random.Random(20261219)
    uniform = os.path.join(folder, "uniform.bin")
    with open(uniform, "wb") as f:
        f.write(generator.randbytes(3 << 20))
    files.append(uniform)
    # A small alphabet, so that runs of both encodings at both alignments are frequent.
    alphabet = b"\0\0\0\0Az \t~\x7f\x80\xff\x01\nq"
    rich = os.path.join(folder, "rich.bin")
    with open(rich, "wb") as f:
        f.write(bytes(generator.choice(alphabet) for _ in range(1 << 20)))
    files.append(rich)

    env = dict(os.environ)
    env["ZTR_STRINGS_FILES"] = "|".join(windows_path(p) for p in files)
    result = subprocess.run([*emulator, test_exe, "--gtest_color=no", "--gtest_filter=StringsReference.*"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(result.stdout)
    if result.returncode != 0 or "[  PASSED  ] 1 test" not in result.stdout:
        sys.exit(1)
    failed = False
    for path in files:
        for wide, suffix in ((False, ".ztr-a"), (True, ".ztr-l")):
            expected = reference(path, wide)
            with open(path + suffix, "rb") as f:
                found = parse(f.read())
            name = "%s (%s)" % (os.path.basename(path), "UTF-16 LE" if wide else "ASCII")
            if found == expected:
                print("%s: %d strings, as %s finds" % (name, len(found), os.path.basename(tool)))
                continue
            failed = True
            print("%s: %d strings, %s finds %d" % (name, len(found), os.path.basename(tool), len(expected)))
            shown = 0
            for index in range(max(len(found), len(expected))):
                mine = found[index] if index < len(found) else None
                theirs = expected[index] if index < len(expected) else None
                if mine != theirs:
                    print("  #%d: found %r, expected %r" % (index, mine, theirs))
                    shown += 1
                    if shown == 5:
                        break
    sys.exit(1 if failed else 0)
finally:
    shutil.rmtree(folder, ignore_errors=True)
