#!/usr/bin/env python3
"""Checks of the library graph that `cmake --graphviz` writes for the build.

  LibraryGraph.py libraries GRAPH.dot ARCHITECTURE.md
      The libraries of the build and the "### brim_..." headings of the
      architecture document are the same set.
  LibraryGraph.py acyclic GRAPH.dot
      No library reaches itself through its dependencies.
"""
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]*)", shape = (\w+) \];', re.M)
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.M)
# Executables are eggs and custom targets boxes; every other shape is a library.
NOT_LIBRARY = {'egg', 'box'}


def project_libraries(dot_text):
    """Our own libraries (name -> node ids) and the edges between them."""
    names = {}
    for node, label, shape in NODE.findall(dot_text):
        if label.startswith('brim_') and shape not in NOT_LIBRARY:
            names[node] = label
    edges = {}
    for a, b in EDGE.findall(dot_text):
        if a in names and b in names:
            edges.setdefault(names[a], set()).add(names[b])
    return set(names.values()), edges


def documented_libraries(doc_text):
    return set(re.findall(r'^### (brim_\w+)\s*$', doc_text, re.M))


def check_libraries(dot_path, doc_path):
    built, _ = project_libraries(open(dot_path, encoding='utf-8').read())
    documented = documented_libraries(open(doc_path, encoding='utf-8').read())
    if not built:
        print(f'no libraries found in {dot_path}')
        return 1
    status = 0
    for name in sorted(built - documented):
        print(f'{name}: built, but not described in {doc_path}')
        status = 1
    for name in sorted(documented - built):
        print(f'{name}: described in {doc_path}, but not built')
        status = 1
    if status == 0:
        print(f'{len(built)} libraries, each described once')
    return status


def find_cycle(edges):
    """One cycle as a list of names, or None."""
    state = {}  # name -> 1 on the path, 2 done
    path = []

    def visit(name):
        state[name] = 1
        path.append(name)
        for dep in sorted(edges.get(name, ())):
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        path.pop()
        state[name] = 2
        return None

    for name in sorted(edges):
        if name not in state:
            found = visit(name)
            if found:
                return found
    return None


def check_acyclic(dot_path):
    built, edges = project_libraries(open(dot_path, encoding='utf-8').read())
    if not built:
        print(f'no libraries found in {dot_path}')
        return 1
    cycle = find_cycle(edges)
    if cycle:
        print('cycle in the library graph: ' + ' -> '.join(cycle))
        return 1
    print(f'{len(built)} libraries, no cycle')
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == 'libraries':
        return check_libraries(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == 'acyclic':
        return check_acyclic(argv[2])
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
