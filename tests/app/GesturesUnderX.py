#!/usr/bin/env python3
"""The first gestures of a new user, sent through the X server with xdotool
to the real program on a virtual display without a window manager:

  drag a Button from the component library to a point (it lands there),
  click it to select it and move it with the arrow keys, rename the page
  with F2, edit the button's text in place and commit by clicking outside,
  undo and redo with Ctrl+Z and Ctrl+Shift+Z, open and close the shortcut
  list by keys and hide the rulers with Ctrl+R after it, save through the
  dialog that closing the project asks, and quit from the start page with
  the close button.

Results are read from the saved project with `brimtool info` and from
screenshots of the display (kept in WORK/screenshots/gestures-*.png).
Run it under xvfb-run: gestures.py --app BRIMLAKE --tool BRIMTOOL --work DIR
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

SELECTION = (0x41, 0xC7, 0xD6)  # the selection frame and the open page's tree row
TEXT_HIGHLIGHT = (48, 140, 198)  # selected text in an editor
# Seconds a reaction of the program may take before the session gives up on
# it: generous, since a loaded machine with the sanitizers is slow, and only a
# failure ever waits that long. Starting (a service, the sign-in, the program
# and its project) gets more.
DEADLINE = 60.0
START_DEADLINE = 300.0


class Failure(Exception):
    pass


class Ended(Exception):
    """The program is gone: nothing more can be tried."""


# ---------------------------------------------------------------- the display

class Screen:
    """Pictures of the X display through Xlib (the library xdotool uses)."""

    class _XImage(ctypes.Structure):
        _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                    ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                    ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                    ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                    ('bits_per_pixel', ctypes.c_int)]

    def __init__(self, display=None):
        x = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(self._XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display.encode() if display else None)
        if not self.display:
            raise Failure('no X display')
        self.root = x.XDefaultRootWindow(self.display)
        self.width = x.XDisplayWidth(self.display, 0)
        self.height = x.XDisplayHeight(self.display, 0)

    def grab(self):
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.width, self.height, 0xFFFFFFFF, 2)
        if not image:
            raise Failure('the display could not be read')
        info = image.contents
        raw = ctypes.string_at(info.data, info.bytes_per_line * self.height)
        stride = info.bytes_per_line
        self.x.XDestroyImage(image)
        return Picture(self.width, self.height, raw, stride)


class Picture:
    def __init__(self, width, height, raw, stride):
        self.width, self.height, self.raw, self.stride = width, height, raw, stride

    def rgb(self, x, y):
        i = y * self.stride + x * 4
        return self.raw[i + 2], self.raw[i + 1], self.raw[i]

    def region(self, left, top, right, bottom):
        return b''.join(self.raw[y * self.stride + left * 4:y * self.stride + right * 4] for y in range(top, bottom))

    def save(self, path):
        rows = bytearray()
        for y in range(self.height):
            line = self.raw[y * self.stride:y * self.stride + self.width * 4]
            px = bytearray(self.width * 3)
            px[0::3], px[1::3], px[2::3] = line[2::4], line[1::4], line[0::4]
            rows += b'\0' + px

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b'IDAT', zlib.compress(bytes(rows), 1)) + chunk(b'IEND', b''))


def near(color, wanted, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(color, wanted))


# ---------------------------------------------------------------- the session

class Session:
    def __init__(self, args):
        self.args = args
        self.work = os.path.join(args.work, 'gestures')
        self.shots = os.path.join(args.work, 'screenshots')
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        os.makedirs(self.shots, exist_ok=True)
        self.project = os.path.join(self.work, 'Gestures.bl')
        self.screen = Screen()
        self.app = None

    def xdo(self, *words):
        subprocess.run(['xdotool'] + [str(w) for w in words], check=True, capture_output=True)

    def shot(self, name):
        picture = self.screen.grab()
        picture.save(os.path.join(self.shots, 'gestures-%s.png' % name))
        return picture

    def wait(self, what, test, deadline=DEADLINE):
        """Polls the program's visible state until it answers; every reaction is due within DEADLINE."""
        end = time.monotonic() + deadline
        while True:
            result = test()
            if result:
                return result
            if self.app and self.app.poll() is not None and what != 'the program to end':
                raise Ended('the program ended (%s) while waiting for %s' % (self.app.returncode, what))
            if time.monotonic() > end:
                self.shot('timeout')
                raise Failure('timed out waiting for ' + what)
            time.sleep(0.05)

    def info(self):
        run = subprocess.run([self.args.tool, 'info', self.project], capture_output=True, text=True)
        return run.stdout if run.returncode == 0 else ''

    def start(self):
        run = subprocess.run([self.args.tool, 'new', self.project], capture_output=True, text=True)
        if run.returncode != 0:
            raise Failure('brimtool new failed: ' + run.stderr)
        data = os.path.join(self.work, 'data')
        env = dict(os.environ, XDG_DATA_HOME=data, XDG_CONFIG_HOME=os.path.join(data, 'config'),
                   QT_QPA_PLATFORM='xcb', BRIMLAKE_INSTANCE_SCOPE='gestures-%d' % os.getpid())
        self.log = open(os.path.join(self.work, 'brimlake.log'), 'w')
        # The program starts for a user who signed in before, against a service of its own.
        self.app = subprocess.Popen([self.args.signed_in_run, data, '--', self.args.app, self.project], env=env,
                                    stdout=self.log, stderr=subprocess.STDOUT)
        self.program = self.wait('the program', self.program_pid, START_DEADLINE)

        def window():
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.program)],
                                   capture_output=True, text=True).stdout.split()
            for wid in found:
                geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', wid],
                                          capture_output=True, text=True).stdout
                values = dict(line.split('=') for line in geometry.split())
                if int(values['WIDTH']) > 800:
                    self.window = wid
                    return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])
            return None
        self.left, self.top, self.width, self.height = self.wait('the main window', window, START_DEADLINE)
        # The project is shown once its page appears in the tree as the open, highlighted row.
        self.home_row = self.wait('the project tree', self.open_page_row, START_DEADLINE)

    def program_pid(self):
        """The program's process, a child of the sign-in runner."""
        try:
            with open('/proc/%d/task/%d/children' % (self.app.pid, self.app.pid)) as f:
                for pid in f.read().split():
                    if os.path.realpath('/proc/%s/exe' % pid) == os.path.realpath(self.args.app):
                        return int(pid)
        except OSError:
            pass
        return None

    def at(self, x, y):
        return self.left + x, self.top + y

    def open_page_row(self):
        """The open page's row of the project tree: the first band of the selection colour,
        more than 15 pixels high, in the upper part of the left panel."""
        picture = self.screen.grab()
        x = self.left + 120
        run = []
        for y in range(self.top + 40, self.top + self.height // 2):
            if near(picture.rgb(x, y), SELECTION):
                run.append(y)
            elif run:
                if len(run) > 15:
                    return x, (run[0] + run[-1]) // 2
                run = []
        return None

    def library_button_entry(self, picture):
        """The Button entry: the first entry of the basic list, which lies under the
        library bar and the search field, right below the thin splitter (a band of the
        selection colour at most 6 pixels high, across the panel or as a grip in its
        middle) that parts the project panel and the libraries."""
        for x in (self.left + 4, self.left + 125):
            run = []
            for y in range(self.top + 40, self.top + self.height):
                if near(picture.rgb(x, y), SELECTION):
                    run.append(y)
                elif run:
                    if len(run) <= 6:
                        return self.left + 22, run[-1] + 1 + 24 + 2 + 22 + 2 + 12
                    run = []
        raise Failure('the library area was not found')

    def selection_frame_near(self, picture, x, y, reach=12):
        """The top-left corner of the selection frame drawn around a point."""
        xs, ys = [], []
        for py in range(y - reach, y + 60):
            for px in range(x - reach, x + 120):
                if near(picture.rgb(px, py), SELECTION, 20):
                    xs.append(px)
                    ys.append(py)
        return (min(xs), min(ys)) if xs else None

    def selected(self, picture, x, y):
        """The selection frame, or the black rings of the grips at its top-left corner."""
        if self.selection_frame_near(picture, x, y):
            return True
        return any(max(picture.rgb(px, py)) < 60 for py in range(y - 8, y + 8) for px in range(x - 8, x + 8))

    def component(self):
        found = re.findall(r'component Button \[[^]]+\] at \((-?\d+),(-?\d+)\) size (\d+)x(\d+)(?: text "([^"]*)")?',
                           self.info())
        return [(int(a), int(b), int(c), int(d), e) for a, b, c, d, e in found]

    def save_and_read(self, what, test):
        self.xdo('key', 'ctrl+s')
        return self.wait(what + ' in the saved project', lambda: test(self.component()))

    # ------------------------------------------------------------ the gestures

    def step(self, name, action):
        """One gesture. A failed one is noted and the session goes on where it can, so
        that one run names every gesture that does not work."""
        try:
            return action()
        except Failure as failure:
            self.failures.append('%s: %s [%s]' % (name, failure, self.windows()))
            self.shot('failed-' + re.sub(r'\W+', '-', name).strip('-'))
            return None

    def run(self):
        self.failures = []
        self.start()
        self.shot('1-opened')
        # What a window manager does for a new window: it gets the keyboard.
        self.xdo('windowfocus', '--sync', self.window)
        self.xdo('mousemove', self.left + self.width // 2, self.top + self.height - 80, 'click', 1)

        # A Button dragged from the library lands with its corner at the pointer.
        entry = self.library_button_entry(self.shot('2-library'))
        drop = (self.left + self.width // 2 - 150, self.top + 330)
        corner = self.step('a Button dragged from the library', lambda: self.drag_button(entry, drop))
        if corner is None:
            # The other gestures go on with a button put there by a double click on the entry.
            self.xdo('mousemove', *entry, 'click', '--repeat', 2, '--delay', 80, 1)
            corner = self.wait('a button from a double click on the library', self.canvas_selection_frame)
        (x0, y0, w, h, text), = self.save_and_read('the new button', lambda c: len(c) == 1 and c)
        centre = (corner[0] + w // 2, corner[1] + h // 2)
        # Empty page to the lower left: clear of the in-place editor, which opens
        # rightwards and downwards from the button.
        empty = (corner[0] - 150, corner[1] + 150)

        # A click on the empty page clears the selection, a click on the button selects it,
        # and the arrow keys move it.
        if not self.step('a click selects the button', lambda: self.click_select(corner, centre, empty)):
            self.xdo('mousemove', corner[0] - 20, corner[1] - 20, 'mousedown', 1,
                     'mousemove', corner[0] + w // 2, corner[1] + h // 2,
                     'mousemove', corner[0] + w + 20, corner[1] + h + 20, 'mouseup', 1)
            self.wait('a rubber band to select', lambda: self.selection_frame_near(self.screen.grab(), *corner))
        self.xdo('key', 'Right', 'Right', 'Right', 'Down', 'Down')
        moved = self.save_and_read('the button moved by the arrow keys', lambda c: c == [(x0 + 3, y0 + 2, w, h, text)])
        corner, centre, empty = [(p[0] + 3, p[1] + 2) for p in (corner, centre, empty)]
        self.shot('4-moved')

        # F2 in the project tree renames the page (read back from the saved project at the end).
        self.step('F2 in the tree renames the page', self.rename_page)

        # A double click on the unselected button edits its text in place; a click outside
        # commits it. Undo takes the change back, Ctrl+Shift+Z brings it again.
        edited = self.step('a double click edits the text, a click outside commits it',
                           lambda: self.edit_text(corner, centre, empty))
        self.step('Ctrl+Z undoes, Ctrl+Shift+Z redoes', lambda: self.undo_redo(corner))

        # After a dialog (the shortcut list, opened and closed by keys) the keys reach the
        # window again: Ctrl+R hides the rulers.
        self.step('keys after a dialog', self.keys_after_dialog)

        # Closing the modified project asks to save: a dialog with a plain border on this
        # display without a compositing manager (a translucent band would show black).
        self.xdo('key', 'ctrl+w')
        prompt = self.wait('the save question', self.dialog_shown)
        self.step('the save question has no black frame', lambda: self.no_black_band(prompt))
        self.xdo('key', 'Return')
        self.wait('the start page', lambda: self.open_page_row() is None)
        self.shot('10-start-page')
        wanted = [(x0 + 3, y0 + 2, w, h, 'Lake' if edited else text)]
        if self.component() != wanted or 'page Gestures' not in self.info():
            self.failures.append('the saved project holds %s, wanted %s on the page "Gestures":\n%s'
                                 % (self.component(), wanted, self.info()))

        # The start page: its close button ends the program.
        self.step('the close button of the start page ends the program', self.close_start_page)
        if self.failures:
            raise Failure('\n  '.join([''] + self.failures))

    def drag_button(self, entry, drop):
        self.xdo('mousemove', *entry, 'mousedown', 1)
        for i in range(1, 9):
            self.xdo('mousemove', entry[0] + (drop[0] - entry[0]) * i // 8, entry[1] + (drop[1] - entry[1]) * i // 8)
        self.xdo('mouseup', 1)
        corner = self.wait('the dropped button on the canvas',
                           lambda: self.selection_frame_near(self.screen.grab(), *drop))
        self.shot('3-dropped')
        if abs(corner[0] - drop[0]) > 2 or abs(corner[1] - drop[1]) > 2:
            raise Failure('the button landed at %s, not at the pointer %s' % (corner, drop))
        return corner

    def click_select(self, corner, centre, empty):
        self.xdo('mousemove', *empty, 'click', 1)
        self.wait('the selection to go', lambda: not self.selection_frame_near(self.screen.grab(), *corner))
        self.xdo('mousemove', *centre, 'click', 1)
        return self.wait('the click to select', lambda: self.selection_frame_near(self.screen.grab(), *corner))

    def rename_page(self):
        self.xdo('mousemove', *self.home_row, 'click', 1)
        self.xdo('key', 'F2')
        self.wait('the page name editor', lambda: self.highlight_near(*self.home_row, 120))
        self.xdo('type', '--delay', 30, 'Gestures')
        self.xdo('key', 'Return')
        return True

    def edit_text(self, corner, centre, empty):
        self.xdo('mousemove', *empty, 'click', 1)
        self.wait('the selection to go', lambda: not self.selection_frame_near(self.screen.grab(), *corner))
        before = self.button_pixels(corner)
        self.xdo('mousemove', *centre, 'click', '--repeat', 2, '--delay', 80, 1)
        self.wait('the in-place editor', lambda: self.highlight_near(corner[0] + 30, corner[1] + 14, 40))
        self.shot('5-editing')
        self.xdo('type', '--delay', 30, 'Lake')
        # The editor lies over the button at its size: the typed text shows there.
        self.wait('the typed text over the button', lambda: self.button_pixels(corner) != before)
        self.xdo('mousemove', *empty, 'click', 1)
        # The open editor hides the blue frame but keeps the grips around it.
        self.wait('the edit to close', lambda: not self.selected(self.screen.grab(), *corner))
        self.wait('the button to show the new text', lambda: self.button_pixels(corner) != before)
        self.shot('6-committed')
        return True

    def undo_redo(self, corner):
        done = self.button_pixels(corner)
        self.xdo('key', 'ctrl+z')
        self.wait('the undo', lambda: self.button_pixels(corner) != done)
        self.xdo('key', 'ctrl+shift+z')
        self.wait('the redo', lambda: self.button_pixels(corner) == done)
        self.shot('7-redone')
        return True

    def keys_after_dialog(self):
        rulers = self.rulers()
        self.xdo('key', 'ctrl+F1')
        self.wait('the shortcut list', lambda: self.dialog_shown(painted=False))
        self.xdo('key', 'Escape')
        self.wait('the shortcut list to close', lambda: not self.dialog_shown(painted=False))
        self.xdo('key', 'ctrl+r')
        self.wait('Ctrl+R to hide the rulers', lambda: self.rulers() != rulers)
        self.shot('8-no-rulers')
        return True

    def close_start_page(self):
        self.xdo('mousemove', self.left + self.width - 20, self.top + 18, 'click', 1)
        end = time.monotonic() + DEADLINE
        while self.app.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        if self.app.poll() is None:
            raise Failure('the program still runs')
        if self.app.returncode != 0:
            raise Failure('the program ended with %d' % self.app.returncode)
        return True

    def windows(self):
        """Which window has the keyboard and which of the program's windows show: what a
        failed gesture needs to be understood."""
        def run(*words):
            return subprocess.run(['xdotool'] + list(words), capture_output=True, text=True).stdout.strip()
        focus = run('getwindowfocus')
        shown = []
        for wid in run('search', '--onlyvisible', '--pid', str(self.program)).split():
            values = dict(line.split('=', 1) for line in run('getwindowgeometry', '--shell', wid).split())
            shown.append('%s "%s" %sx%s+%s+%s' % (wid, run('getwindowname', wid), values.get('WIDTH'),
                                                  values.get('HEIGHT'), values.get('X'), values.get('Y')))
        return 'keyboard: %s "%s"; shown: %s' % (focus, run('getwindowname', focus) if focus else '',
                                                  ', '.join(shown))

    # ------------------------------------------------------------ looking at the picture

    def button_pixels(self, corner):
        """The inside of the button, clear of its selection frame and grips."""
        return self.screen.grab().region(corner[0] + 6, corner[1] + 6, corner[0] + 60, corner[1] + 22)

    def highlight_near(self, x, y, reach):
        """Selected text (an editor that opened with all its text selected) around a point."""
        picture = self.screen.grab()
        for py in range(y - 10, y + 10):
            for px in range(x - reach, x + reach):
                if near(picture.rgb(px, py), TEXT_HIGHLIGHT, 16):
                    return True
        return False

    def rulers(self):
        """The strip along the top of the canvas where the horizontal ruler is."""
        return self.screen.grab().region(self.left + self.width // 2 - 200, self.top + 38,
                                         self.left + self.width // 2 + 200, self.top + 52)

    def dialog_shown(self, painted=True):
        """A new top-level window of the program other than the main window."""
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.program)],
                               capture_output=True, text=True).stdout.split()
        for wid in found:
            values = dict(line.split('=', 1) for line in subprocess.run(
                ['xdotool', 'getwindowgeometry', '--shell', wid], capture_output=True, text=True).stdout.split())
            if not all(k in values for k in ('X', 'Y', 'WIDTH', 'HEIGHT')):
                continue  # closed between the search and the question: not shown any more
            x, y, w, h = int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])
            if 200 < w < self.width - 100:
                if not painted:
                    return True
                picture = self.screen.grab()
                # Painted once the right of its middle shows the dialog's white.
                if picture.rgb(x + w - 40, y + h // 2) == (255, 255, 255):
                    picture.save(os.path.join(self.shots, 'gestures-9-save-question.png'))
                    return picture, x, y, w, h
        return None

    def no_black_band(self, prompt):
        picture, x, y, w, h = prompt
        black = 0
        for py in range(y, y + h):
            for px in (x, x + 1, x + 2, x + w - 3, x + w - 2, x + w - 1):
                if picture.rgb(px, py) == (0, 0, 0):
                    black += 1
        if black:
            raise Failure('%d black pixels along its sides' % black)
        return True

    def canvas_selection_frame(self):
        """The top-left corner of a selection frame anywhere between the side panels."""
        picture = self.screen.grab()
        for py in range(self.top + 60, self.top + self.height - 60):
            for px in range(self.left + self.width * 20 // 100, self.left + self.width * 78 // 100):
                if near(picture.rgb(px, py), SELECTION, 20):
                    return self.selection_frame_near(picture, px + 4, py + 4)
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--app', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--signed-in-run', required=True)
    session = Session(parser.parse_args())
    try:
        session.run()
    except (Failure, Ended) as failure:
        print('FAILED: %s' % failure, file=sys.stderr)
        return 1
    finally:
        if session.app and session.app.poll() is None:
            session.app.kill()
            session.app.wait()
    print('gestures passed; screenshots in ' + session.shots)
    return 0


if __name__ == '__main__':
    sys.exit(main())
