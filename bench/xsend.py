#!/usr/bin/env python3
"""xsend.py: what a player does to a window on an X display, for the bench scripts.

    xsend.py wait TITLE [SECONDS]   prints the id of the first window titled TITLE once it is mapped
    xsend.py key WINDOW KEYSYM      focuses the window and presses and releases a key (XTest)
    xsend.py close WINDOW           asks the window to close, as its title bar's close button does
    xsend.py click WINDOW X Y       presses and releases the left button at X, Y in the window
    xsend.py first-frame CMD...     runs CMD and prints the milliseconds from its start to the first
                                    drawing into a top-level window it made (XDamage), then ends it
    xsend.py quit PID WINDOW HOW    quits the program PID by HOW ("back": Escape twice, half a
                                    second apart; "close": the close button) and prints the
                                    milliseconds from the last event sent to the program's end

Talks to libX11 and libXtst through ctypes, so that the benches need no tool beyond what the SDL2
program already loads. The display is $DISPLAY.
"""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_uint, ctypes.c_int, ctypes.c_int]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, Window, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", Window), ("window", Window)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent), ("xcreatewindow", XCreateWindowEvent),
                ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
CREATE_NOTIFY = 16
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3
IS_VIEWABLE = 2


def children(dpy, window):
    root, parent = Window(), Window()
    kids = ctypes.POINTER(Window)()
    n = ctypes.c_uint()
    if not x11.XQueryTree(dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        x11.XFree(kids)
    return out


def find(dpy, window, title):
    name = ctypes.c_char_p()
    if x11.XFetchName(dpy, window, ctypes.byref(name)) and name.value:
        found = name.value.decode(errors="replace") == title
        x11.XFree(name)
        if found:
            attrs = XWindowAttributes()
            x11.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
            if attrs.map_state == IS_VIEWABLE:
                return window
    for child in children(dpy, window):
        hit = find(dpy, child, title)
        if hit:
            return hit
    return 0


def ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


def press(dpy, window, keysym):
    x11.XSetInputFocus(dpy, window, 1, 0)  # RevertToPointerRoot, CurrentTime
    code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(keysym.encode()))
    xtst.XTestFakeKeyEvent(dpy, code, 1, 0)
    xtst.XTestFakeKeyEvent(dpy, code, 0, 0)


def close(dpy, window):
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))


def first_frame(dpy, command):
    """Milliseconds from starting COMMAND to the first damage (drawing) of a top-level window that
    appeared after it started: the same measure for any X program, whatever toolkit draws it."""
    import select
    import subprocess
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
        sys.exit("xsend.py: the X server has no DAMAGE extension")
    root = x11.XDefaultRootWindow(dpy)
    x11.XSelectInput(dpy, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(dpy, 0)
    start = time.monotonic()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fd = x11.XConnectionNumber(dpy)
    event = XEvent()
    drawn = None
    try:
        while drawn is None and time.monotonic() - start < 30 and program.poll() is None:
            if not x11.XPending(dpy):
                select.select([fd], [], [], 0.05)
                continue
            x11.XNextEvent(dpy, ctypes.byref(event))
            if event.type == CREATE_NOTIFY and event.xcreatewindow.parent == root:
                xdamage.XDamageCreate(dpy, event.xcreatewindow.window, DAMAGE_REPORT_NON_EMPTY)
                x11.XFlush(dpy)
            elif event.type == event_base.value:  # XDamageNotify
                drawn = time.monotonic()
    finally:
        program.terminate()
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    if drawn is None:
        sys.exit("xsend.py: %s drew no window" % command[0])
    print("%.1f" % ((drawn - start) * 1000))


def main(argv):
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        sys.exit("xsend.py: cannot open the display")
    command = argv[1] if len(argv) > 1 else ""
    if command == "first-frame":
        first_frame(dpy, argv[2:])
        return
    if command == "wait":
        deadline = time.monotonic() + (float(argv[3]) if len(argv) > 3 else 20.0)
        while time.monotonic() < deadline:
            hit = find(dpy, x11.XDefaultRootWindow(dpy), argv[2])
            if hit:
                print(hit)
                return
            time.sleep(0.05)
        sys.exit("xsend.py: no window titled " + argv[2])
    if command == "quit":
        pid, window, how = int(argv[2]), Window(int(argv[3])), argv[4]
        if how == "back":
            press(dpy, window, "Escape")
            x11.XSync(dpy, 0)
            time.sleep(0.5)
            press(dpy, window, "Escape")
        else:
            close(dpy, window)
        x11.XSync(dpy, 0)
        sent = time.monotonic()
        while not ended(pid) and time.monotonic() - sent < 30:
            time.sleep(0.001)
        print("%.0f" % ((time.monotonic() - sent) * 1000))
        return
    window = Window(int(argv[2]))
    if command == "key":
        press(dpy, window, argv[3])
    elif command == "click":
        x11.XWarpPointer(dpy, 0, window, 0, 0, 0, 0, int(argv[3]), int(argv[4]))
        xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
        xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
    elif command == "close":
        close(dpy, window)
    else:
        sys.exit(__doc__)
    x11.XSync(dpy, 0)


if __name__ == "__main__":
    main(sys.argv)
