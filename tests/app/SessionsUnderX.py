#!/usr/bin/env python3
"""Two login sessions of one user side by side, as two new users would try
the program: each session has its own virtual display, its own runtime folder
and its own data folders, nobody sets BRIMLAKE_INSTANCE_SCOPE, and both use one
brimservice (with one article on its start page).

  Session A starts the program: the welcome view asks for an account.
  A second start in session A, while the first has nobody signed in, is told
  to log in in the first window and ends (one session, one login).
  Session B starts the program at the same time: its own welcome view.
  Both sign in through their welcome views with the keyboard; each main window
  then shows the service's article on its start page, and neither log holds
  an error line.
  A third start in session A comes up signed in, without asking.

Screenshots of both displays go to WORK/screenshots/sessions-*.png.
Run: SessionsUnderX.py --app BRIMLAKE --service BRIMSERVICE --work DIR
"""
import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from GesturesUnderX import Failure, Screen, near  # noqa: E402

DEADLINE = 60.0          # a reaction of the program (generous: only a failure waits that long)
START_DEADLINE = 300.0   # a start of the program or the service
EMAIL = 'newcomer@brimlake.test'
PASSWORD = 'first-steps'
ARTICLE = 'Welcome to the team service'
TEASER = (0x20, 0xB0, 0x40)  # the article's picture: one colour


def wait(what, test, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        result = test()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure('timed out waiting for ' + what)
        time.sleep(0.1)


class Display:
    """A virtual X display of its own."""

    def __init__(self, work, name):
        read, write = os.pipe()
        self.process = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1600x1000x24',
                                         '-nolisten', 'tcp'], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b''
        with os.fdopen(read, 'rb') as f:
            while not number.endswith(b'\n'):
                chunk = f.read(1)
                if not chunk:
                    raise Failure('Xvfb did not start')
                number += chunk
        self.name = ':' + number.decode().strip()
        self.screen = Screen(self.name)
        self.shots = os.path.join(work, 'screenshots')
        self.label = name

    def shot(self, what):
        self.screen.grab().save(os.path.join(self.shots, 'sessions-%s-%s.png' % (self.label, what)))

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Service:
    """brimservice on a free port with a data folder of its own."""

    def __init__(self, program, folder):
        self.program, self.folder = program, folder
        self.admin('settings', 'set', 'pbkdf2-iterations', '1000')
        self.process = subprocess.Popen([program, '--data', folder, 'serve', '--port', '0'],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        m = re.search(r'listening on (http\S+)', line)
        if not m:
            raise Failure('brimservice did not start: ' + line)
        self.address = m.group(1)
        self.client_config = os.path.join(folder, 'client.json')

    def admin(self, *words, stdin=None):
        run = subprocess.run([self.program, '--data', self.folder] + list(words), input=stdin,
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise Failure('brimservice %s failed: %s' % (' '.join(words), run.stderr))
        return run.stdout

    def log(self):
        with open(os.path.join(self.folder, 'logs', 'service.log')) as f:
            return f.read()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Session:
    """One login session of the user: a display, a runtime folder and data folders."""

    def __init__(self, work, name, display, service, app):
        self.name, self.display, self.service, self.app = name, display, service, app
        root = os.path.join(work, name)
        self.runtime = tempfile.mkdtemp(prefix='runtime-')  # made private (0700) by mkdtemp
        self.data = os.path.join(root, 'data')
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ('BRIMLAKE_INSTANCE_SCOPE', 'BRIMLAKE_SERVICE_CONFIG', 'WAYLAND_DISPLAY')}
        self.env.update(DISPLAY=display.name, XDG_RUNTIME_DIR=self.runtime, XDG_DATA_HOME=self.data,
                        XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_CACHE_HOME=os.path.join(root, 'cache'),
                        QT_QPA_PLATFORM='xcb')
        self.processes = []
        self.output = open(os.path.join(work, name + '-brimlake.out'), 'w')

    def start(self):
        p = subprocess.Popen([self.app, '--service-config', self.service.client_config], env=self.env,
                             stdout=self.output, stderr=subprocess.STDOUT)
        self.processes.append(p)
        return p

    def xdo(self, *words):
        return subprocess.run(['xdotool'] + [str(w) for w in words], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def windows(self, process):
        """The shown top-level windows of the process: (id, x, y, width, height)."""
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(process.pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        shown = []
        for wid in found:
            geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', wid], env=self.env,
                                      capture_output=True, text=True).stdout
            values = dict(line.split('=') for line in geometry.split())
            if 'WIDTH' in values:
                shown.append((wid, int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])))
        return shown

    def main_window(self, process):
        return next((w for w in self.windows(process) if w[3] > 800), None)

    def dialog(self, process, besides=None):
        """A painted window of the process smaller than the main window (a question, a view),
        other than the window BESIDES (a view stays shown under the one it opened)."""
        for wid, x, y, w, h in self.windows(process):
            if 150 < w <= 800 and wid != besides:
                picture = self.display.screen.grab()
                if picture.rgb(x + w // 2, y + h - 8) != (0, 0, 0):
                    return wid, x, y, w, h
        return None

    def alive(self, process):
        if process.poll() is not None:
            raise Failure('%s: the program ended (%s); see %s' % (self.name, process.returncode, self.output.name))
        return True

    def welcome(self, process):
        self.alive(process)
        return self.dialog(process)

    def sign_in(self, process):
        """Logs in through the welcome view with the keyboard, as a user without a mouse would."""
        view = wait('%s: the welcome view' % self.name, lambda: self.welcome(process), START_DEADLINE)
        self.display.shot('1-welcome')
        logins = self.service.log().count('/v6/user/login 200 0 ')
        self.xdo('windowfocus', '--sync', view[0])
        # Register has the focus; the next button logs in.
        self.xdo('key', 'Tab', 'space')
        login = wait('%s: the login view' % self.name, lambda: self.alive(process) and self.dialog(process, view[0]))
        self.display.shot('2-login')
        self.xdo('windowfocus', '--sync', login[0])
        self.xdo('type', '--delay', 20, EMAIL)
        self.xdo('key', 'Tab')
        self.xdo('type', '--delay', 20, PASSWORD)
        self.xdo('key', 'Return')
        wait('%s: the login at the service' % self.name,
             lambda: self.alive(process) and self.service.log().count('/v6/user/login 200 0 ') > logins)
        wait('%s: the views to close' % self.name, lambda: self.alive(process) and not self.dialog(process))
        return self.main_window(process)

    def teaser_shown(self, process):
        """The article's picture on the start page of the process's main window."""
        window = self.main_window(process)
        if not window:
            return False
        _, x, y, w, h = window
        picture = self.display.screen.grab()
        for py in range(y + 60, y + h - 20, 8):
            for px in range(x + w // 2, x + w - 10, 8):
                if near(picture.rgb(px, py), TEASER, 6):
                    return True
        return False

    def log_lines(self, process):
        lines = []
        for log in glob.glob(os.path.join(self.data, 'Brimlake2', 'logs', '*.log')):
            with open(log, encoding='utf-8', errors='replace') as f:
                lines += [l.rstrip() for l in f if l.startswith('%d ' % process.pid)]
        return lines

    def stop(self):
        for p in self.processes:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
        for p in self.processes:
            try:
                p.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


def run(args):
    work = os.path.join(args.work, 'sessions')
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(args.work, 'screenshots'), exist_ok=True)
    os.makedirs(work)
    service = Service(args.service, os.path.join(work, 'service'))
    displays, sessions = [], []
    try:
        service.admin('accounts', 'add', EMAIL, stdin=PASSWORD + '\n')
        picture = os.path.join(work, 'teaser.ppm')
        with open(picture, 'wb') as f:
            f.write(b'P6 64 64 255\n' + bytes(TEASER) * 64 * 64)
        service.admin('articles', 'add', '--title', ARTICLE, '--image', picture)
        displays = [Display(args.work, 'a'), Display(args.work, 'b')]
        a, b = (Session(work, n, d, service, args.app) for n, d in zip(('a', 'b'), displays))
        sessions = [a, b]

        a1 = a.start()
        wait('a: the welcome view', lambda: a.welcome(a1), START_DEADLINE)
        # A second start in the same session is told to log in in the first window.
        a2 = a.start()
        alert = wait('a: the second start to be told to log in first',
                     lambda: a2.poll() is not None or a.dialog(a2), START_DEADLINE)
        if a2.poll() is not None:
            raise Failure('a: the second start ended without a word (%s)' % a2.returncode)
        a.display.shot('2-second-start')
        a.xdo('windowfocus', '--sync', alert[0])
        a.xdo('key', 'Return')
        wait('a: the second start to end', lambda: a2.poll() is not None)
        a.alive(a1)

        # Another session of the user is a session of its own.
        b1 = b.start()
        b.sign_in(b1)
        a.sign_in(a1)
        for s, p in ((a, a1), (b, b1)):
            wait('%s: the article on the start page' % s.name, lambda: s.alive(p) and s.teaser_shown(p))
            s.display.shot('3-signed-in')
            errors = [l for l in s.log_lines(p) if ' Error: ' in l]
            if errors:
                raise Failure('%s: the log holds errors:\n  %s' % (s.name, '\n  '.join(errors)))

        # A further window of session A shares its login.
        a3 = a.start()
        wait('a: the third window', lambda: a.alive(a3) and a.main_window(a3), START_DEADLINE)
        wait('a: the third window signed in with the article',
             lambda: a.alive(a3) and (a.dialog(a3) and Failure('a: the third window asked: see the screenshots'))
             or a.teaser_shown(a3), START_DEADLINE)
        a.display.shot('4-third-window')
        for s in sessions:
            s.stop()
            for p in s.processes:
                if p.returncode not in (0, None) and p is not a2:
                    raise Failure('%s: the program ended with %d' % (s.name, p.returncode))
    except Failure:
        # What each display showed when it went wrong.
        for d in displays:
            d.shot('failed')
        raise
    finally:
        for s in sessions:
            s.stop()
        for d in displays:
            d.stop()
        service.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--app', required=True)
    parser.add_argument('--service', required=True)
    parser.add_argument('--work', required=True)
    try:
        run(parser.parse_args())
    except Failure as failure:
        print('FAILED: %s' % failure, file=sys.stderr)
        return 1
    print('sessions passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
