#!/usr/bin/env python3
"""The first gestures of a new user, sent through the X server with xdotool
to the real program on a virtual display without a window manager:

  drag a Button from the component library to a point (it lands there),
  click it to select it and move it with the arrow keys, rename the page
  with F2, edit the button's text in place and commit by clicking outside,
  undo and redo with Ctrl+Z and Ctrl+Shift+Z, save through the dialog that
  closing the project asks, and quit from the start page with the close
  button.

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
DEADLINE = 20.0                 # seconds any one reaction of the program may take


class Failure(Exception):
    pass


# ---------------------------------------------------------------- the display

class Screen:
    """Pictures of the X display through Xlib (the library xdotool uses)."""

    class _XImage(ctypes.Structure):
        _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                    ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                    ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                    ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                    ('bits_per_pixel', ctypes.c_int)]

    def __init__(self):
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
        self.display = x.XOpenDisplay(None)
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

    def wait(self, what, test):
        """Polls the program's visible state until it answers; every reaction is due within DEADLINE."""
        end = time.monotonic() + DEADLINE
        while True:
            result = test()
            if result:
                return result
            if self.app and self.app.poll() is not None:
                raise Failure('the program ended (%s) while waiting for %s' % (self.app.returncode, what))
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
        self.app = subprocess.Popen([self.args.app, self.project], env=env, stdout=self.log, stderr=subprocess.STDOUT)

        def window():
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.app.pid)],
                                   capture_output=True, text=True).stdout.split()
            for wid in found:
                geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', wid],
                                          capture_output=True, text=True).stdout
                values = dict(line.split('=') for line in geometry.split())
                if int(values['WIDTH']) > 800:
                    return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])
            return None
        self.left, self.top, self.width, self.height = self.wait('the main window', window)
        # The project is shown once its page appears in the tree as the open, highlighted row.
        self.home_row = self.wait('the project tree', self.open_page_row)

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
        selection colour at most 6 pixels high) that parts the project panel and the
        libraries."""
        x = self.left + 4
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

    def component(self):
        found = re.findall(r'component Button \[[^]]+\] at \((-?\d+),(-?\d+)\) size (\d+)x(\d+)(?: text "([^"]*)")?',
                           self.info())
        return [(int(a), int(b), int(c), int(d), e) for a, b, c, d, e in found]

    def save_and_read(self, what, test):
        self.xdo('key', 'ctrl+s')
        return self.wait(what + ' in the saved project', lambda: test(self.component()))

    # ------------------------------------------------------------ the gestures

    def run(self):
        self.start()
        self.shot('1-opened')
        # Keys and the pointer go to the window from the first gesture on.
        self.xdo('mousemove', self.left + self.width // 2, self.top + self.height - 80, 'click', 1)

        # A Button dragged from the library lands with its corner at the pointer.
        picture = self.shot('2-library')
        entry = self.library_button_entry(picture)
        drop = (self.left + self.width // 2 - 150, self.top + 330)
        self.xdo('mousemove', *entry, 'mousedown', 1)
        for i in range(1, 9):
            self.xdo('mousemove', entry[0] + (drop[0] - entry[0]) * i // 8, entry[1] + (drop[1] - entry[1]) * i // 8)
        self.xdo('mouseup', 1)
        corner = self.wait('the dropped button on the canvas',
                           lambda: self.selection_frame_near(self.screen.grab(), *drop))
        self.shot('3-dropped')
        if abs(corner[0] - drop[0]) > 2 or abs(corner[1] - drop[1]) > 2:
            raise Failure('the button landed at %s, not at the pointer %s' % (corner, drop))
        (x0, y0, w, h, text), = self.save_and_read('the dropped button', lambda c: len(c) == 1 and c)
        centre = (corner[0] + w // 2, corner[1] + h // 2)

        # A click on the empty page clears the selection, a click on the button selects it,
        # and the arrow keys move it.
        empty = (centre[0] + 300, centre[1] + 250)
        self.xdo('mousemove', *empty, 'click', 1)
        self.wait('the selection to go', lambda: not self.selection_frame_near(self.screen.grab(), *corner))
        self.xdo('mousemove', *centre, 'click', 1)
        self.wait('the click to select', lambda: self.selection_frame_near(self.screen.grab(), *corner))
        self.xdo('key', 'Right', 'Right', 'Right', 'Down', 'Down')
        self.save_and_read('the button moved by the arrow keys', lambda c: c == [(x0 + 3, y0 + 2, w, h, text)])
        self.shot('4-moved')
        corner, centre = (corner[0] + 3, corner[1] + 2), (centre[0] + 3, centre[1] + 2)
        empty = (centre[0] + 300, centre[1] + 250)

        # F2 in the project tree renames the page.
        self.xdo('mousemove', *self.home_row, 'click', 1)
        self.xdo('key', 'F2')
        self.wait('the page name editor', lambda: self.highlight_near(*self.home_row, 120))
        self.xdo('type', '--delay', 30, 'Gestures')
        self.xdo('key', 'Return')

        # A double click on the (unselected) button edits its text in place; a click
        # outside commits it.
        self.xdo('mousemove', *empty, 'click', 1)
        self.wait('the selection to go', lambda: not self.selection_frame_near(self.screen.grab(), *corner))
        before = self.button_pixels(corner)
        self.xdo('mousemove', *centre, 'click', '--repeat', 2, '--delay', 80, 1)
        self.wait('the in-place editor', lambda: self.highlight_near(corner[0] + 30, corner[1] + 14, 40))
        self.shot('5-editing')
        self.xdo('type', '--delay', 30, 'Lake')
        self.xdo('mousemove', *empty, 'click', 1)
        self.wait('the edit to close', lambda: not self.highlight_near(corner[0] + 30, corner[1] + 14, 40)
                  and self.selection_frame_near(self.screen.grab(), *corner) is None)
        committed = self.button_pixels(corner)
        if committed == before:
            raise Failure('the button looks as before the edit')
        self.shot('6-committed')

        # Undo takes the text back, Ctrl+Shift+Z brings it again.
        self.xdo('key', 'ctrl+z')
        self.wait('the undo', lambda: self.button_pixels(corner) != committed)
        self.xdo('key', 'ctrl+shift+z')
        self.wait('the redo', lambda: self.button_pixels(corner) == committed)
        self.shot('7-redone')

        # Closing the modified project asks to save: a dialog with a plain border on this
        # display without a compositing manager (a translucent band would show black).
        self.xdo('key', 'ctrl+w')
        prompt = self.wait('the save question', lambda: self.dialog_shown())
        black = self.black_band(prompt)
        if black:
            raise Failure('the dialog has a black frame (%d black pixels around it)' % black)
        self.xdo('key', 'Return')
        final = self.wait('the saved project', lambda: 'page Gestures' in self.info() and self.component())
        if final != [(x0 + 3, y0 + 2, w, h, 'Lake')]:
            raise Failure('unexpected saved button: %s\n%s' % (final, self.info()))

        # The start page: its close button ends the program.
        self.wait('the start page', lambda: self.open_page_row() is None)
        self.shot('8-start-page')
        self.xdo('mousemove', self.left + self.width - 20, self.top + 18, 'click', 1)
        end = time.monotonic() + DEADLINE
        while self.app.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        if self.app.poll() is None:
            self.shot('still-running')
            raise Failure('the close button of the start page did not end the program')
        if self.app.returncode != 0:
            raise Failure('the program ended with %d' % self.app.returncode)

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

    def dialog_shown(self):
        """A new top-level window of the program other than the main window."""
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.app.pid)],
                               capture_output=True, text=True).stdout.split()
        for wid in found:
            values = dict(line.split('=') for line in subprocess.run(
                ['xdotool', 'getwindowgeometry', '--shell', wid], capture_output=True, text=True).stdout.split())
            x, y, w, h = int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])
            if 200 < w < self.width - 100:
                picture = self.screen.grab()
                # Painted once the right of its middle shows the dialog's white.
                if picture.rgb(x + w - 40, y + h // 2) == (255, 255, 255):
                    picture.save(os.path.join(self.shots, 'gestures-9-save-question.png'))
                    return picture, x, y, w, h
        return None

    def black_band(self, prompt):
        picture, x, y, w, h = prompt
        black = 0
        for py in range(y, y + h):
            for px in (x, x + 1, x + 2, x + w - 3, x + w - 2, x + w - 1):
                if picture.rgb(px, py) == (0, 0, 0):
                    black += 1
        return black


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--app', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--work', required=True)
    session = Session(parser.parse_args())
    try:
        session.run()
    except Failure as failure:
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
