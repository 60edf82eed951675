#!/usr/bin/env python3
"""Key-to-screen latency of Zantor, measured from outside the program.

Run it with one command:   bash tools/key-latency.sh
(that builds Zantor, the minimal GDI programs and the driving helper, starts Xvfb and Wine, and runs this file).

Each round sends one key (or one wheel notch) through XTest and then reads the window's pixels from the X screen
(XGetImage of the root window over the upper two fifths of the main window, where every action below changes
pixels: the caret starts at the first byte) until they differ from those before the key; the time between the two
is the round's figure, to within one poll (printed). The edited files are made by Zantor itself: Replace All of a
byte found every 64th byte (1,048,576 overwrites) and, in insert mode, of a byte every 640th by two bytes (104,448
inserted runs); the digits are then typed in overwrite mode as in the other columns. --only and --quick pick
columns. Seven rounds per action after one that is not counted; min/median printed
beside the "full floor" (a minimal GDI program that repaints its whole window on every key) and the ratio to it.
The "floor" program repaints one cell per key. The machine may be shared: figures are noisy, and each is one run.
"""
import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import time

X = ctypes.CDLL("libX11.so.6")
XT = ctypes.CDLL("libXtst.so.6")
c_ulong, c_int, c_uint, c_void_p = ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p


class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int), ("data", c_void_p),
                ("byte_order", c_int), ("bitmap_unit", c_int), ("bitmap_bit_order", c_int), ("bitmap_pad", c_int),
                ("depth", c_int), ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]


X.XOpenDisplay.restype = c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = c_ulong
X.XDefaultRootWindow.argtypes = [c_void_p]
X.XQueryTree.argtypes = [c_void_p, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_ulong),
                         ctypes.POINTER(ctypes.POINTER(c_ulong)), ctypes.POINTER(c_uint)]
X.XFetchName.argtypes = [c_void_p, c_ulong, ctypes.POINTER(ctypes.c_char_p)]
X.XGetGeometry.argtypes = [c_void_p, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                           ctypes.POINTER(c_uint), ctypes.POINTER(c_uint), ctypes.POINTER(c_uint),
                           ctypes.POINTER(c_uint)]
X.XTranslateCoordinates.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int, ctypes.POINTER(c_int),
                                    ctypes.POINTER(c_int), ctypes.POINTER(c_ulong)]
X.XGetImage.restype = ctypes.POINTER(XImage)
X.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
X.XFree.argtypes = [c_void_p]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
X.XStringToKeysym.restype = c_ulong
X.XStringToKeysym.argtypes = [ctypes.c_char_p]
X.XFlush.argtypes = [c_void_p]
X.XSync.argtypes = [c_void_p, c_int]
X.XMapRaised.argtypes = [c_void_p, c_ulong]
X.XSetInputFocus.argtypes = [c_void_p, c_ulong, c_int, c_ulong]
XT.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
XT.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
XT.XTestFakeMotionEvent.argtypes = [c_void_p, c_int, c_int, c_int, c_ulong]

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF
ROUNDS = 7


class Screen:
    def __init__(self):
        self.dpy = X.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("key-latency: cannot open the X display (DISPLAY=%s)" % os.environ.get("DISPLAY"))
        self.root = X.XDefaultRootWindow(self.dpy)

    def windows(self, parent=None):
        parent = self.root if parent is None else parent
        root, par, count = c_ulong(), c_ulong(), c_uint()
        children = ctypes.POINTER(c_ulong)()
        if not X.XQueryTree(self.dpy, parent, ctypes.byref(root), ctypes.byref(par), ctypes.byref(children),
                            ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            X.XFree(children)
        return found

    def name(self, window):
        text = ctypes.c_char_p()
        if X.XFetchName(self.dpy, window, ctypes.byref(text)) and text.value is not None:
            return text.value.decode("utf-8", "replace")
        return ""

    def find(self, prefix):
        for w in self.windows():
            if self.name(w).startswith(prefix):
                return w
        return None

    def rect(self, window):
        root, x, y, w, h, border, depth = c_ulong(), c_int(), c_int(), c_uint(), c_uint(), c_uint(), c_uint()
        X.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                       ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        ax, ay, child = c_int(), c_int(), c_ulong()
        X.XTranslateCoordinates(self.dpy, window, self.root, 0, 0, ctypes.byref(ax), ctypes.byref(ay),
                                ctypes.byref(child))
        return ax.value, ay.value, w.value, h.value

    def grab(self, area):
        x, y, w, h = area
        image = X.XGetImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP)
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        X.XFree(image.contents.data)
        X.XFree(image)
        return data

    def focus(self, window, area):
        x, y, w, h = area
        X.XSetInputFocus(self.dpy, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        XT.XTestFakeMotionEvent(self.dpy, -1, x + w // 2, y + h // 2, 0)
        X.XSync(self.dpy, 0)

    def key(self, name):
        code = X.XKeysymToKeycode(self.dpy, X.XStringToKeysym(name.encode()))
        XT.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        XT.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        X.XFlush(self.dpy)

    def wheel(self):
        XT.XTestFakeButtonEvent(self.dpy, 5, 1, 0)
        XT.XTestFakeButtonEvent(self.dpy, 5, 0, 0)
        X.XFlush(self.dpy)


def settle(screen, area, quiet=0.15, limit=3.0):
    """Waits until the area has not changed for `quiet` seconds; returns its pixels."""
    last = screen.grab(area)
    since = time.perf_counter()
    end = since + limit
    while time.perf_counter() < end:
        time.sleep(0.01)
        now = screen.grab(area)
        if now != last:
            last, since = now, time.perf_counter()
        elif time.perf_counter() - since >= quiet:
            break
    return last


def one_round(screen, area, send, timeout=3.0):
    before = settle(screen, area)
    start = time.perf_counter()
    send()
    while time.perf_counter() - start < timeout:
        if screen.grab(area) != before:
            return (time.perf_counter() - start) * 1000.0
    return None


def grab_cost(screen, area):
    start = time.perf_counter()
    for _ in range(20):
        screen.grab(area)
    return (time.perf_counter() - start) * 1000.0 / 20


def measure(screen, area, send):
    print("    one poll of %dx%d pixels: %.2f ms (the figures' resolution)" % (area[2], area[3], grab_cost(screen, area)),
          flush=True)
    one_round(screen, area, send)  # not counted: the first of a kind warms caches
    figures = [one_round(screen, area, send) for _ in range(ROUNDS)]
    got = [f for f in figures if f is not None]
    if not got:
        return None
    return min(got), statistics.median(got), len(figures) - len(got)


class Subject:
    """One program started on one file with one settings file; stopped by killing the process we started."""

    def __init__(self, args, label, command, title, settings=None):
        self.args, self.label, self.command, self.title, self.settings = args, label, command, title, settings
        self.process = None

    def start(self, screen):
        self.process = subprocess.Popen(self.command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        stdin=subprocess.DEVNULL)
        deadline = time.time() + 60
        while time.time() < deadline:
            window = screen.find(self.title)
            if window:
                time.sleep(2.0)  # placement, side windows, the first frames
                return window
            time.sleep(0.1)
        return None

    def stop(self):
        if self.process:
            self.process.kill()
            self.process.wait()
            self.process = None
        time.sleep(0.5)


def drive(args, *verb):
    out = subprocess.run([args.wine, args.drive, *verb], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    return out.stdout.decode("utf-8", "replace").strip()


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def make_files(work):
    """A 64 MiB file of varied bytes (the inspector's values change from byte to byte), a 16 GiB sparse file, and
    two 64 MiB files that Replace All turns into a million overwrites and a hundred thousand inserted runs."""
    os.makedirs(work, exist_ok=True)
    size = 64 << 20
    files = {}
    plain = os.path.join(work, "varied-64MiB.bin")
    if not os.path.exists(plain) or os.path.getsize(plain) != size:
        with open(plain, "wb") as f:
            block = bytes((i * 131 + 17) % 251 for i in range(1 << 20))
            for _ in range(size >> 20):
                f.write(block)
    files["plain"] = plain
    sparse = os.path.join(work, "sparse-16GiB.bin")
    with open(sparse, "wb") as f:
        f.truncate(16 << 30)
    files["sparse"] = sparse
    # 0xAA at every 64th byte (1,048,576 of them) and 0xCC at every 640th (104,857), neither anywhere else.
    for key, marker, step in (("overwrites", 0xAA, 64), ("runs", 0xCC, 640)):
        path = os.path.join(work, "%s-64MiB.bin" % key)
        if not os.path.exists(path) or os.path.getsize(path) != size:
            chunk = bytearray((i * 7 + 1) % 160 for i in range(step * 1024))
            for i in range(0, len(chunk), step):
                chunk[i] = marker
            with open(path, "wb") as f:
                for _ in range(size // len(chunk)):
                    f.write(chunk)
        files[key] = path
    return files


def stage(args, name, inspector, struct_view):
    """A portable copy of Zantor with its own settings file, so that the side windows are as asked."""
    directory = os.path.join(args.work, "app-" + name)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    shutil.copy2(os.path.join(args.bin, "Zantor.exe"), directory)
    for sub in ("resources", "patterns"):
        if os.path.isdir(os.path.join(args.bin, sub)):
            shutil.copytree(os.path.join(args.bin, sub), os.path.join(directory, sub))
    open(os.path.join(directory, "zantor.portable"), "w").close()
    with open(os.path.join(directory, "zantor.settings.json"), "w") as f:
        f.write('{ "analysis": { "dataInspector": { "visible": %s }, "structView": { "visible": %s } } }\n'
                % ("true" if inspector else "false", "true" if struct_view else "false"))
    return os.path.join(directory, "Zantor.exe")


EDIT_READ_ONLY = "1004"  # the command that switches editing on and off


def zantor_actions(screen, window, args, editing_on):
    """The figures of every action on a started Zantor; the caret starts at the first byte."""
    x, y, w, h = screen.rect(window)
    # The rows under the menu bar: every action below changes pixels there.
    area = (x, y, w, max(h * 2 // 5, 1))
    screen.focus(window, (x, y, w, h))
    if not editing_on:
        drive(args, "command", EDIT_READ_ONLY)
        time.sleep(0.5)
    digits = iter("123456789abcdef" * 4)
    results = {"digit": measure(screen, area, lambda: screen.key(next(digits)))}
    results["right"] = measure(screen, area, lambda: screen.key("Right"))
    for _ in range(120):  # down to the bottom row; from there every Down scrolls one row
        screen.key("Down")
        time.sleep(0.005)
    results["down"] = measure(screen, area, lambda: screen.key("Down"))
    results["pagedown"] = measure(screen, area, lambda: screen.key("Next"))
    results["wheel"] = measure(screen, area, screen.wheel)
    return results


def floor_actions(screen, window):
    x, y, w, h = screen.rect(window)
    area = (x, y, w, max(h * 2 // 5, 1))
    screen.focus(window, (x, y, w, h))
    send = {"digit": lambda: screen.key("5"), "right": lambda: screen.key("Right"),
            "down": lambda: screen.key("Down"), "pagedown": lambda: screen.key("Next"), "wheel": screen.wheel}
    return {action: measure(screen, area, fn) for action, fn in send.items()}


ACTIONS = [("digit", "hex digit, overwrite"), ("right", "Right arrow"), ("down", "Down at the bottom row"),
           ("pagedown", "PageDown"), ("wheel", "wheel notch")]


def run_zantor(args, screen, files, label, name, file_key, inspector, struct_view, replace=None):
    exe = stage(args, name, inspector, struct_view)
    subject = Subject(args, label, [args.wine, exe, winpath(files[file_key])], "Zantor - ")
    window = subject.start(screen)
    if window is None:
        subject.stop()
        print("  %s: the window did not appear" % label, flush=True)
        return None
    editing_on = False
    if replace:
        started = time.perf_counter()
        note = drive(args, "replace-all", *replace)
        print("  %s: Replace All %s -> %s: %s (%.1f s)" % (label, replace[0], replace[1], note,
                                                           time.perf_counter() - started), flush=True)
        editing_on = True
        time.sleep(1.0)
        # The replace leaves the caret at its last hit: back to the start.
        screen.focus(window, screen.rect(window))
        X.XSync(screen.dpy, 0)
        ctrl = X.XKeysymToKeycode(screen.dpy, X.XStringToKeysym(b"Control_L"))
        home = X.XKeysymToKeycode(screen.dpy, X.XStringToKeysym(b"Home"))
        XT.XTestFakeKeyEvent(screen.dpy, ctrl, 1, 0)
        XT.XTestFakeKeyEvent(screen.dpy, home, 1, 0)
        XT.XTestFakeKeyEvent(screen.dpy, home, 0, 0)
        XT.XTestFakeKeyEvent(screen.dpy, ctrl, 0, 0)
        if "insert" in replace:  # the dialog left insert mode on: the digits overwrite, as in the other columns
            screen.key("Insert")
        X.XFlush(screen.dpy)
        time.sleep(0.5)
    results = zantor_actions(screen, window, args, editing_on)
    subject.stop()
    print("  %s: done" % label, flush=True)
    return results


def run_floor(args, screen, label, flag, title):
    subject = Subject(args, label, [args.wine, os.path.join(args.bin, "minimal_window_bench_app.exe"), flag], title)
    window = subject.start(screen)
    if window is None:
        subject.stop()
        print("  %s: the window did not appear" % label, flush=True)
        return None
    results = floor_actions(screen, window)
    subject.stop()
    print("  %s: done" % label, flush=True)
    return results


def cell(figure):
    if figure is None:
        return "no change seen"
    text = "%.1f / %.1f" % (figure[0], figure[1])
    return text + (" (%d lost)" % figure[2] if figure[2] else "")


def print_table(columns, full_floor):
    print()
    print("Key to screen, min / median of %d rounds in ms; [x] = median / full floor's median" % ROUNDS)
    for action, title in ACTIONS:
        print("%s:" % title)
        base = full_floor.get(action) if full_floor else None
        for label, results in columns:
            figure = results.get(action) if results else None
            ratio = ""
            if figure and base and base[1] > 0:
                ratio = "  [%.1fx]" % (figure[1] / base[1])
            print("    %-52s %s%s" % (label, cell(figure), ratio))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the build's bin folder (Zantor.exe, minimal programs)")
    parser.add_argument("--wine", required=True, help="the wine64 loader")
    parser.add_argument("--drive", required=True, help="ztr-drive.exe")
    parser.add_argument("--work", required=True, help="a folder for the sample files and staged copies")
    parser.add_argument("--quick", action="store_true", help="the unedited 64 MiB file and the floors only")
    parser.add_argument("--only", default="", help="comma-separated Zantor columns: inspector, closed, both, "
                                                   "sparse, overwrites, runs (default: all)")
    args = parser.parse_args()
    screen = Screen()
    files = make_files(args.work)
    with open("/proc/loadavg") as f:
        print("load average at the start: " + " ".join(f.read().split()[:3]), flush=True)
    columns = []
    full_floor = run_floor(args, screen, "full floor (minimal GDI, whole window per key)", "--full-floor",
                           "Minimal window full floor")
    columns.append(("full floor (minimal GDI, whole window per key)", full_floor))
    columns.append(("floor (minimal GDI, one cell per key)",
                    run_floor(args, screen, "floor", "--floor", "Minimal window floor")))
    plan = [("Zantor 64 MiB, inspector open", "inspector", "plain", True, False, None),
            ("Zantor 64 MiB, inspector and struct view closed", "closed", "plain", False, False, None),
            ("Zantor 64 MiB, inspector and struct view open", "both", "plain", True, True, None)]
    if not args.quick:
        plan += [("Zantor 16 GiB sparse, inspector open", "sparse", "sparse", True, False, None),
                 ("Zantor after 1 M overwrites, inspector open", "overwrites", "overwrites", True, False,
                  ("AA", "BB")),
                 ("Zantor after 100 k inserted runs, inspector open", "runs", "runs", True, False,
                  ("CC", "CC DD", "insert"))]
    only = [n for n in args.only.split(",") if n]
    for label, name, file_key, inspector, struct_view, replace in plan:
        if only and name not in only:
            continue
        columns.append((label, run_zantor(args, screen, files, label, name, file_key, inspector, struct_view,
                                          replace)))
    with open("/proc/loadavg") as f:
        print("load average at the end: " + " ".join(f.read().split()[:3]), flush=True)
    print_table(columns, full_floor)


if __name__ == "__main__":
    main()
