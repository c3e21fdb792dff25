#!/usr/bin/env python3
"""Independent order of a listing: reads the original listing file, turns '\\'
into '/', keeps each line with its line end, sorts the lines the way the
listing index sorts them and writes them out.

  listing_order.py LISTING (--case | --nocase)

Fields are split at '|' ('||' is a literal '|'); without --case the whole line
is lower-cased first. Lines of fewer than 10 fields go last, in their order.
Then fields 0, 1, 2; file lines ("0") field 9 descending and field 4; mail
lines ("1") fields 4, 5, 3, 6 and 13 (none before any). Python's sort is
stable.
"""
import functools
import sys


def split_escaped(text):
    items, item, i = [], [], 0
    while i < len(text):
        c = text[i]
        if c == "|":
            if i + 1 < len(text) and text[i + 1] == "|":
                item.append("|")
                i += 2
                continue
            items.append("".join(item))
            item = []
        else:
            item.append(c)
        i += 1
    items.append("".join(item))
    return items


def cmp(x, y):
    return (x > y) - (x < y)


def order(case_sensitive):
    def compare(a, b):
        fa = split_escaped(a if case_sensitive else a.lower())
        fb = split_escaped(b if case_sensitive else b.lower())
        short_a, short_b = len(fa) < 10, len(fb) < 10
        if short_a or short_b:
            return int(short_a) - int(short_b)
        for k in (0, 1, 2):
            if cmp(fa[k], fb[k]):
                return cmp(fa[k], fb[k])
        if fa[0] == "0":
            return -cmp(fa[9], fb[9]) or cmp(fa[4], fb[4])
        if fa[0] == "1":
            for k in (4, 5, 3, 6):
                if cmp(fa[k], fb[k]):
                    return cmp(fa[k], fb[k])
            version = lambda f: f[13] if len(f) > 13 else ""
            return cmp(version(fa), version(fb))
        return 0
    return functools.cmp_to_key(compare)


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("utf-8").replace("\\", "/")
    parts = text.split("\n")
    lines = [p + "\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    lines.sort(key=order(sys.argv[2] == "--case"))
    sys.stdout.buffer.write("".join(lines).encode("utf-8"))


if __name__ == "__main__":
    main()
