#!/usr/bin/env python3
"""Writes a file whose entropy varies along it (zeros, a ramp, text, random bytes, a short tail), lets the
Windows test compute the entropy of every bin and the byte histogram of it, read straight through and
sampled, and checks both against the same computed here.
Usage: overview_reference.py [EMULATOR...] TEST_EXE (an emulator such as Wine when cross-compiled)."""
import collections
import math
import os
import random
import subprocess
import sys
import tempfile

*emulator, test_exe = sys.argv[1:]


def windows_path(path):
    # An emulator on a Unix host sees the host's root as drive Z:.
    return "Z:" + path.replace("/", "\\") if emulator and os.name != "nt" else path


def entropy(data):
    if not data:
        return 0.0
    n = len(data)
    return -sum(c / n * math.log2(c / n) for c in collections.Counter(data).values())


rng = random.Random(29)
parts = [bytes(700000), bytes(i & 0xFF for i in range(500000)),
         (b"Lorem ipsum dolor sit amet, consectetur adipiscing elit. " * 9000)[:510011],
         bytes(rng.getrandbits(8) for _ in range(900000)),
         bytes(rng.choice(b"\x00\x01\x02\x03") for _ in range(300000)), b"\xff" * 13]
data = b"".join(parts)
bin_length = max(256, -(-len(data) // 1024))
expected_entropy = [entropy(data[i:i + bin_length]) for i in range(0, len(data), bin_length)]
expected_histogram = [0] * 256
for value, count in collections.Counter(data).items():
    expected_histogram[value] = count

folder = tempfile.mkdtemp(prefix="ztr-overview-")
path = os.path.join(folder, "mixed.bin")
failures = []
try:
    with open(path, "wb") as f:
        f.write(data)
    env = dict(os.environ)
    env["ZTR_OVERVIEW_FILE"] = windows_path(path)
    result = subprocess.run([*emulator, test_exe, "--gtest_color=no", "--gtest_filter=OverviewReference.*"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(result.stdout)
    if result.returncode != 0 or "[  PASSED  ] 1 test" not in result.stdout:
        sys.exit(1)
    seen = {}
    for line in result.stdout.splitlines():
        words = line.strip().split()
        if len(words) >= 3 and words[0] == "OVERVIEW":
            seen[(words[1], words[2])] = words[3:]
    for mode in ("sequential", "sampled"):
        if [int(w) for w in seen.get((mode, "binlength"), [])] != [bin_length]:
            failures.append(f"{mode}: bin length {seen.get((mode, 'binlength'))}, expected {bin_length}")
        got = [float(w) for w in seen.get((mode, "entropy"), [])]
        if len(got) != len(expected_entropy):
            failures.append(f"{mode}: {len(got)} bins, expected {len(expected_entropy)}")
        else:
            for i, (g, e) in enumerate(zip(got, expected_entropy)):
                if abs(g - e) > 1e-4:
                    failures.append(f"{mode}: bin {i} entropy {g}, expected {e:.6f}")
        histogram = [int(w) for w in seen.get((mode, "histogram"), [])]
        if histogram != expected_histogram:
            failures.append(f"{mode}: histogram differs")
finally:
    if os.path.exists(path):
        os.remove(path)
    os.rmdir(folder)
for failure in failures[:20]:
    print("FAIL", failure)
if failures:
    sys.exit(1)
print(f"entropy of {len(expected_entropy)} bins and the histogram of {len(data)} bytes match, read straight and sampled")
