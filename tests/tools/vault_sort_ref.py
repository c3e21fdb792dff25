#!/usr/bin/env python3
"""Reference order of the entries of a vault listing.

vault_sort_ref.py LISTING cs|ci
The listing's first 4 bytes are skipped; each line (line feed kept) is an
entry. Entries are split at '|' ("||" is a '|' inside a field; all lower-cased
first for "ci") and compared field by field as UTF-16 code units: field 0, the
special-folder category of field 1 ("Bureau/" 2, "Favoris/" 3, "Mes Documents/"
4, else 0), the rest of field 1, field 2, field 4. Entries of 4 fields or fewer
come after all others. The sort is stable. Prints each sorted entry as hex.
"""
import functools
import sys

PREFIXES = (("2", "Bureau/"), ("3", "Favoris/"), ("4", "Mes Documents/"))


def split_escaped(text, sep="|"):
    items, current, i = [], "", 0
    while i < len(text):
        if text[i] == sep:
            if i + 1 < len(text) and text[i + 1] == sep:
                current += sep
                i += 2
                continue
            items.append(current)
            current = ""
        else:
            current += text[i]
        i += 1
    items.append(current)
    return items


def sort_key(entry, case_sensitive):
    fields = split_escaped(entry if case_sensitive else entry.lower())
    if len(fields) <= 4:
        return None
    category, rest = "0", fields[1]
    for code, prefix in PREFIXES:
        if rest.startswith(prefix):
            category, rest = code, rest[len(prefix):]
            break
    return [f.encode("utf-16-be", "surrogatepass") for f in (fields[0], category, rest, fields[2], fields[4])]


def compare(a, b):
    if a is None or b is None:
        return (a is None) - (b is None)
    return (a > b) - (a < b)


def main():
    data = open(sys.argv[1], "rb").read()[4:]
    case_sensitive = sys.argv[2] == "cs"
    pieces = data.split(b"\n")
    entries = [p + b"\n" for p in pieces[:-1]] + ([pieces[-1]] if pieces[-1] else [])
    keyed = [(sort_key(e.decode("utf-8"), case_sensitive), e) for e in entries]
    keyed.sort(key=functools.cmp_to_key(lambda x, y: compare(x[0], y[0])))
    for _, entry in keyed:
        print(entry.hex())


main()
