#!/usr/bin/env python3
"""Has the Windows test write each copy-as format of random bytes, then checks them: Base64 and the hex
string with Python, the bytes literal by evaluating it, the C array by compiling it with the host C compiler
into a program that writes the bytes back."""
import ast
import base64
import os
import shutil
import subprocess
import sys
import tempfile

wine, test_exe = sys.argv[1], sys.argv[2]
cc = os.environ.get("CC") or shutil.which("gcc") or shutil.which("cc")
folder = tempfile.mkdtemp(prefix="ztr-copy-as-", dir="/tmp")
try:
    env = dict(os.environ)
    env["ZTR_COPY_AS_DIR"] = "Z:" + folder.replace("/", "\\")
    run = subprocess.run([wine, test_exe, "--gtest_color=no", "--gtest_filter=CopyAsTransfer.ExportForTheReferenceCheck"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0 or "[  PASSED  ] 1 test" not in run.stdout:
        sys.exit("the export failed")
    read = lambda name: open(os.path.join(folder, name), "rb").read()
    expected = read("bytes.bin")
    failures = []
    if base64.b64decode(read("base64.txt"), validate=True) != expected:
        failures.append("Base64")
    if bytes.fromhex(read("hex.txt").decode("ascii")) != expected:
        failures.append("hex string")
    if ast.literal_eval(read("literal.py").decode("ascii")) != expected:
        failures.append("Python bytes literal")
    if cc is None:
        failures.append("C array: no C compiler found")
    else:
        program = os.path.join(folder, "dump.c")
        with open(program, "w") as f:
            f.write('#include <stdio.h>\n#include "array.c"\n'
                    "int main(void) { return fwrite(data, 1, sizeof data, stdout) == sizeof data ? 0 : 1; }\n")
        exe = os.path.join(folder, "dump")
        subprocess.run([cc, "-std=c99", "-Wall", "-Werror", "-o", exe, program], check=True, cwd=folder)
        if subprocess.run([exe], stdout=subprocess.PIPE, check=True).stdout != expected:
            failures.append("C array")
    if failures:
        sys.exit("differs from the selected bytes: " + ", ".join(failures))
    print("copy-as outputs of %d bytes match Python and %s" % (len(expected), cc))
finally:
    shutil.rmtree(folder, ignore_errors=True)
