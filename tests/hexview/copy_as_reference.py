#!/usr/bin/env python3
"""Has the Windows test write each copy-as format of random bytes, then checks them: Base64 and the hex
string with Python, the bytes literal by evaluating it, the C array by compiling it with the host C compiler
into a program that writes the bytes back.
Usage: copy_as_reference.py [EMULATOR...] TEST_EXE (an emulator such as Wine when cross-compiled)."""
import ast
import base64
import os
import shutil
import subprocess
import sys
import tempfile

*emulator, test_exe = sys.argv[1:]
native = os.name == "nt"
cc = os.environ.get("CC") or shutil.which("gcc") or shutil.which("cc") or shutil.which("clang") or (
    shutil.which("cl") if native else None)
# Without a host compiler, the cross compiler builds the program and the emulator runs it.
cross = None if cc or not emulator else (
    shutil.which("x86_64-w64-mingw32-gcc-posix") or shutil.which("x86_64-w64-mingw32-gcc"))
folder = tempfile.mkdtemp(prefix="ztr-copy-as-")


def windows_path(path):
    # An emulator on a Unix host sees the host's root as drive Z:.
    return "Z:" + path.replace("/", "\\") if emulator and not native else path


def compile_command(compiler, exe, program):
    if os.path.splitext(os.path.basename(compiler))[0].lower() == "cl":
        return [compiler, "/nologo", "/W4", "/WX", "/D_CRT_SECURE_NO_WARNINGS", "/Fe" + exe, program]
    return [compiler, "-std=c99", "-Wall", "-Werror", "-o", exe, program]


try:
    env = dict(os.environ)
    env["ZTR_COPY_AS_DIR"] = windows_path(folder)
    run = subprocess.run([*emulator, test_exe, "--gtest_color=no", "--gtest_filter=CopyAsTransfer.ExportForTheReferenceCheck"],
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
        exe = os.path.join(folder, "dump" + (".exe" if native or not cc else ""))
        subprocess.run(compile_command(compiler, exe, program), check=True, cwd=folder)
        out = os.path.join(folder, "array.bin")
        run_exe = [exe, out] if cc else [*emulator, exe, windows_path(out)]
        subprocess.run(run_exe, check=True)
        if read("array.bin") != expected:
            failures.append("C array")
    if failures:
        sys.exit("differs from the selected bytes: " + ", ".join(failures))
    print("copy-as outputs of %d bytes match Python and %s" % (len(expected), compiler))
finally:
    shutil.rmtree(folder, ignore_errors=True)
