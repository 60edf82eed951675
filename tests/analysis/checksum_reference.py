#!/usr/bin/env python3
"""Creates a 3 GiB sparse file in the temporary folder with a few marked bytes, computes its digests with
hashlib and zlib, runs the Windows test executable on it and deletes the file.
Usage: checksum_reference.py [EMULATOR...] TEST_EXE (an emulator such as Wine when cross-compiled)."""
import hashlib
import os
import subprocess
import sys
import tempfile
import zlib

*emulator, test_exe = sys.argv[1:]
size = 3 << 30
marks = {0: 0x5A, 1048575: 0x01, 1048576: 0x02, (1 << 31) - 1: 0x7F, 1 << 31: 0x80, size - 1: 0xFF}


def windows_path(path):
    # An emulator on a Unix host sees the host's root as drive Z:.
    return "Z:" + path.replace("/", "\\") if emulator and os.name != "nt" else path


def make_sparse(f):
    # NTFS fills the gap with zeros unless the file is marked sparse; Unix file systems leave holes anyway.
    if os.name == "nt":
        import ctypes
        import msvcrt
        from ctypes import wintypes
        FSCTL_SET_SPARSE = 0x900C4
        returned = wintypes.DWORD()
        ctypes.windll.kernel32.DeviceIoControl(wintypes.HANDLE(msvcrt.get_osfhandle(f.fileno())), FSCTL_SET_SPARSE,
                                               None, 0, None, 0, ctypes.byref(returned), None)


folder = tempfile.mkdtemp(prefix="ztr-checksum-")
path = os.path.join(folder, "sparse.bin")
try:
    with open(path, "wb") as f:
        make_sparse(f)
        f.truncate(size)
        for offset, value in marks.items():
            f.seek(offset)
            f.write(bytes([value]))
    hashes = [hashlib.md5(), hashlib.sha1(), hashlib.sha256(), hashlib.sha512()]
    crc = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(16 << 20)
            if not block:
                break
            crc = zlib.crc32(block, crc)
            for h in hashes:
                h.update(block)
    expected = " ".join(["%08x" % crc] + [h.hexdigest() for h in hashes])
    env = dict(os.environ)
    env["ZTR_SPARSE_FILE"] = windows_path(path)
    env["ZTR_SPARSE_EXPECTED"] = expected
    result = subprocess.run([*emulator, test_exe, "--gtest_color=no", "--gtest_filter=ChecksumsOfSparseFile.*"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(result.stdout)
    if result.returncode != 0 or "[  PASSED  ] 1 test" not in result.stdout:
        sys.exit(1)
finally:
    if os.path.exists(path):
        os.remove(path)
    os.rmdir(folder)
