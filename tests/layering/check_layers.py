#!/usr/bin/env python3
"""Checks that the code of src/ keeps to the layers of cmake/layers.txt.

Every `#include "folder/..."` under src/ and every target_link_libraries of the
CMake files that build src/ must point to the including folder itself or to a
folder reachable from it through the table; the libraries must not link each
other in a cycle. Prints one line per fault (file, line, offending edge) and
exits with 1 when there is any.

Usage: check_layers.py [source root]   (default: the root of this tree)
"""

import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
COMMAND = re.compile(r'\b(add_library|add_executable|target_link_libraries|target_sources)\s*\(', re.I)
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES'}
TARGET_KEYWORDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'IMPORTED', 'ALIAS', 'GLOBAL',
                   'EXCLUDE_FROM_ALL', 'WIN32', 'MACOSX_BUNDLE', 'PUBLIC', 'PRIVATE'}


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, where, text):
        self.lines.append(f'{where}: {text}')


def read_table(path, faults):
    """{layer: (set of layers it includes, set of layers it links)} in file order."""
    table = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, sep, rest = line.partition(':')
            name = name.strip()
            if not sep or not name:
                faults.add(f'{path}:{number}', 'expected "<folder>: <folders it uses>"')
                continue
            includes, links = set(), set()
            for word in rest.split():
                header_only = word.startswith('[') and word.endswith(']')
                word = word.strip('[]')
                includes.add(word)
                if not header_only:
                    links.add(word)
            if name in table:
                faults.add(f'{path}:{number}', f'layer {name} listed twice')
            table[name] = (includes, links)
    for name, (includes, _) in table.items():
        for used in includes - table.keys():
            faults.add(path, f'{name} uses {used}, which is not a layer of the table')
    return table


def reachable(table, start, kind):
    """Layers reachable from start (itself included); kind 0 follows includes, 1 links."""
    seen, todo = {start}, [start]
    while todo:
        for used in table.get(todo.pop(), (set(), set()))[kind]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def find_cycle(graph):
    """One cycle of the graph {node: set of nodes} as a list of nodes, or None."""
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def layer_of(path, layers):
    """The longest layer folder that holds a path relative to src/ ("." for its root files)."""
    best = None
    for layer in layers:
        if layer != '.' and (path == layer or path.startswith(layer + '/')):
            if best is None or len(layer) > len(best):
                best = layer
    if best is None and '/' not in path:
        return '.'
    return best


def check_includes(src, table, faults):
    layers = table.keys()
    allowed = {layer: reachable(table, layer, 0) for layer in layers}
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, '/')
            own = layer_of(relative, layers)
            shown = os.path.relpath(path, os.path.dirname(src))
            if own is None:
                faults.add(shown, 'the folder is no layer of cmake/layers.txt')
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    if included.startswith('.'):
                        included = os.path.normpath(os.path.join(os.path.dirname(relative), included))
                    elif '/' not in included:
                        continue   # beside the including file
                    target = layer_of(included, layers)
                    if target is None:
                        faults.add(f'{shown}:{number}', f'{own} -> "{match.group(1)}": no layer holds it')
                    elif target not in allowed[own]:
                        faults.add(f'{shown}:{number}', f'{own} -> {target}: "{match.group(1)}" is not below {own}')


def cmake_commands(path):
    """(command, arguments, line number) of every command that names targets."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'#[^\n]*', '', text)
    for match in COMMAND.finditer(text):
        depth, end = 1, match.end()
        while depth and end < len(text):
            depth += {'(': 1, ')': -1}.get(text[end], 0)
            end += 1
        args = text[match.end():end - 1].split()
        yield match.group(1).lower(), args, text.count('\n', 0, match.start()) + 1


def cmake_files(root, src):
    yield os.path.join(root, 'CMakeLists.txt')
    for folder, _, files in sorted(os.walk(src)):
        if 'CMakeLists.txt' in files:
            yield os.path.join(folder, 'CMakeLists.txt')


def check_links(root, src, table, faults):
    layers = table.keys()
    commands = [(path, cmd) for path in cmake_files(root, src) for cmd in cmake_commands(path)]

    # A target belongs to the layer of the folder its sources lie in; targets
    # without sources under src/ (settings, outside libraries) are no layer's.
    targets = {}
    for path, (name, args, number) in commands:
        if name not in ('add_library', 'add_executable') or not args:
            continue
        base = os.path.dirname(path)
        for source in args[1:]:
            if source.upper() in TARGET_KEYWORDS or not source.endswith(SOURCE_SUFFIXES):
                continue
            source = source.replace('${CMAKE_SOURCE_DIR}', root).replace('${CMAKE_CURRENT_SOURCE_DIR}', base)
            full = os.path.normpath(os.path.join(base, source))
            relative = os.path.relpath(full, src).replace(os.sep, '/')
            if not relative.startswith('..'):
                layer = layer_of(relative, layers)
                if layer is None:
                    faults.add(f'{os.path.relpath(path, root)}:{number}',
                               f'{args[0]}: its folder is no layer of cmake/layers.txt')
                else:
                    targets[args[0]] = layer
            break

    allowed = {layer: reachable(table, layer, 1) for layer in layers}
    graph = {target: set() for target in targets}
    for path, (name, args, number) in commands:
        if name != 'target_link_libraries' or not args or args[0] not in targets:
            continue
        target = args[0]
        for item in args[1:]:
            if item in LINK_KEYWORDS or item not in targets:
                continue
            graph[target].add(item)
            if targets[item] not in allowed[targets[target]]:
                faults.add(f'{os.path.relpath(path, root)}:{number}',
                           f'{target} ({targets[target]}) -> {item} ({targets[item]}): '
                           f'not linkable from {targets[target]}')
    cycle = find_cycle(graph)
    if cycle:
        faults.add('link graph', 'cycle ' + ' -> '.join(cycle))
    return targets


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                           else os.path.join(os.path.dirname(__file__), '..', '..'))
    src = os.path.join(root, 'src')
    faults = Faults()
    table_path = os.path.join(root, 'cmake', 'layers.txt')
    table = read_table(table_path, faults)
    includes = {layer: uses for layer, (uses, _) in table.items()}
    cycle = find_cycle(includes)
    if cycle:
        faults.add(table_path, 'the table has a cycle ' + ' -> '.join(cycle))
    check_includes(src, table, faults)
    targets = check_links(root, src, table, faults)
    for line in faults.lines:
        print(line)
    if faults.lines:
        print(f'{len(faults.lines)} layering faults')
        return 1
    print(f'layers: {len(table)} folders, {len(targets)} targets, no upward include or link, no cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
