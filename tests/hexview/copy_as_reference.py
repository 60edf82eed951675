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
# Without a host compiler, the cross compiler builds the program and Wine runs it.
cross = None if cc else shutil.which("x86_64-w64-mingw32-gcc-posix") or shutil.which("x86_64-w64-mingw32-gcc")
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
    compiler = cc or cross
    if compiler is None:
        failures.append("C array: no C compiler found")
    else:
        # The program writes the array into a file: Wine's console would alter binary standard output.
        program = os.path.join(folder, "dump.c")
        with open(program, "w") as f:
            f.write('#include <stdio.h>\n#include "array.c"\n'
                    "int main(int argc, char** argv) { FILE* f = argc > 1 ? fopen(argv[1], \"wb\") : 0;\n"
                    "  return f && fwrite(data, 1, sizeof data, f) == sizeof data && fclose(f) == 0 ? 0 : 1; }\n")
        exe = os.path.join(folder, "dump" + ("" if cc else ".exe"))
        subprocess.run([compiler, "-std=c99", "-Wall", "-Werror", "-o", exe, program], check=True, cwd=folder)
        out = os.path.join(folder, "array.bin")
        run_exe = [exe, out] if cc else [wine, exe, "Z:" + out.replace("/", "\\")]
        subprocess.run(run_exe, check=True)
        if read("array.bin") != expected:
            failures.append("C array")
    if failures:
        sys.exit("differs from the selected bytes: " + ", ".join(failures))
    print("copy-as outputs of %d bytes match Python and %s" % (len(expected), compiler))
finally:
    shutil.rmtree(folder, ignore_errors=True)
