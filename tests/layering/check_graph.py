#!/usr/bin/env python3
"""Reads the dependency graph that `cmake --graphviz` writes and fails when the
project's own libraries (the sv_* targets) depend on each other in a cycle.

Usage:
  check_graph.py DEPS.dot            a graph written before
  check_graph.py --build BUILD_DIR   asks that configured tree for its graph
  check_graph.py --source SOURCE     configures a scratch tree of SOURCE (tests,
                                     fuzz targets and benchmarks on) and reads its graph
"""

import os
import re
import subprocess
import sys
import tempfile

from check_layers import find_cycle

NODE = re.compile(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"')
EDGE = re.compile(r'"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(path):
    """{target: set of targets it depends on}, sv_* targets only."""
    names, edges = {}, []
    with open(path, encoding='utf-8') as f:
        for line in f:
            edge = EDGE.search(line)
            if edge:
                edges.append(edge.groups())
                continue
            node = NODE.search(line)
            if node:
                names[node.group(1)] = node.group(2)
    graph = {name: set() for name in names.values() if name.startswith('sv_')}
    for a, b in edges:
        if names.get(a) in graph and names.get(b) in graph:
            graph[names[a]].add(names[b])
    return graph


def write_graph(args, folder):
    dot = os.path.join(folder, 'deps.dot')
    result = subprocess.run(['cmake', f'--graphviz={dot}'] + args, cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0 or not os.path.exists(dot):
        print(result.stdout)
        sys.exit('cmake could not write the graph')
    return dot


def main():
    if len(sys.argv) == 3 and sys.argv[1] in ('--build', '--source'):
        with tempfile.TemporaryDirectory(prefix='sv-graph-') as folder:
            if sys.argv[1] == '--build':
                dot = write_graph([os.path.abspath(sys.argv[2])], folder)
            else:
                dot = write_graph(['-S', os.path.abspath(sys.argv[2]), '-B', os.path.join(folder, 'tree'),
                                   '-G', 'Ninja', '-DSOLVANTA_TESTS=ON', '-DSOLVANTA_FUZZ=ON',
                                   '-DSOLVANTA_BENCH=ON'], folder)
            graph = read_graph(dot)
    elif len(sys.argv) == 2:
        graph = read_graph(sys.argv[1])
    else:
        sys.exit(__doc__)
    if not graph:
        sys.exit('no sv_* target in the graph')
    cycle = find_cycle(graph)
    if cycle:
        print('cycle among the libraries: ' + ' -> '.join(cycle))
        return 1
    print(f'{len(graph)} sv_* targets, {sum(map(len, graph.values()))} links, no cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
