#!/usr/bin/env python3
"""The service includes only its own files, the shared libraries' headers and
headers from outside the project (Qt, the C++ library, ...).

  ServiceIncludes.py SERVICE_DIR CLIENT_DIR SHARED_DIR...

Includes are looked up as the compiler does: beside the including file, in
SERVICE_DIR, then in CLIENT_DIR (the client's include root, which the shared
libraries publish). A file of CLIENT_DIR is allowed only inside one of the
SHARED_DIRs (folders of CLIENT_DIR); any other, or a quoted include found
nowhere, fails the check.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = ('.cpp', '.h', '.hpp', '.cc', '.cxx')


def sources(folder):
    for root, _dirs, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.join(root, name)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    service, client, shared = argv[1], argv[2], argv[3:]
    checked = 0
    bad = []
    for path in sources(service):
        text = open(path, encoding='utf-8', errors='replace').read()
        for line_no, (kind, name) in ((text.count('\n', 0, m.start()) + 1, m.groups())
                                      for m in INCLUDE.finditer(text)):
            checked += 1
            own = [os.path.dirname(path), service] if kind == '"' else [service]
            if any(os.path.isfile(os.path.join(d, name)) for d in own):
                continue
            found = os.path.realpath(os.path.join(client, name))
            if os.path.isfile(found):
                if any(found.startswith(os.path.realpath(d) + os.sep) for d in shared):
                    continue
                bad.append(f'{path}:{line_no}: includes the client\'s {name}')
            elif kind == '"':
                bad.append(f'{path}:{line_no}: includes {name}, which is in none of its folders')
    for line in bad:
        print(line)
    if not checked:
        print(f'no includes found under {service}')
        return 1
    if not bad:
        print(f'{checked} includes, none into the client')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
