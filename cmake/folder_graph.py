#!/usr/bin/env python3
"""The folder graph of the system's own code must have no cycle.

Every #include "folder/file.h" in a folder's code (its tests, test support
headers, bench/ and fuzz/ left out: they may use anything) is an edge from
that folder to the one it names. A cycle means two folders depend on each
other, so neither can be understood or changed alone. Prints the graph with
--print; exits 1 and names a cycle when there is one.

    cmake/folder_graph.py [ROOT] [--print]
"""
import os
import re
import sys

FOLDERS = ["font", "pc", "hosts", "screen", "fileaccess", "capture", "pageviewer",
           "conversion", "viewer", "hotkey", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/[^"]+"', re.M)
NOT_CODE = re.compile(r"(_test\.cpp|test_support\.h|_test_util\.h|_for_tests\.h)$")


def edges(root):
    graph = {f: {} for f in FOLDERS}
    for folder in FOLDERS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")) or NOT_CODE.search(name):
                continue
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target != folder and target in graph:
                    graph[folder].setdefault(target, f"{folder}/{name}")
    return graph


def find_cycle(graph):
    state = {f: 0 for f in graph}   # 0 unseen, 1 on the path, 2 done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph[node]):
            if state[nxt] == 1:
                return path[path.index(nxt):] + [nxt]
            if state[nxt] == 0:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in graph:
        if state[node] == 0:
            found = visit(node)
            if found:
                return found
    return None


def main(argv):
    root = next((a for a in argv if not a.startswith("--")), os.path.join(os.path.dirname(__file__), ".."))
    graph = edges(root)
    if "--print" in argv:
        for folder in FOLDERS:
            print(f"{folder} -> {' '.join(sorted(graph[folder])) or '(nothing)'}")
    cycle = find_cycle(graph)
    if cycle:
        steps = [f"{a} -> {b} ({graph[a][b]})" for a, b in zip(cycle, cycle[1:])]
        print("folder graph has a cycle:\n  " + "\n  ".join(steps), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
