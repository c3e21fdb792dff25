#!/usr/bin/env python3
"""check_translations.py --lupdate <lupdate> --ts <translation.ts> <source folder>...

Runs Qt's lupdate over the source folders into a scratch file and fails, naming
each, when a source text it finds in the context "RJT" has no entry in the
program's translation file. Exit status 0 when every source has its entry."""
import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def sources(ts_path):
    root = ET.parse(ts_path).getroot()
    found = set()
    for context in root.iter("context"):
        if context.findtext("name") != "RJT":
            continue
        for message in context.iter("message"):
            found.add(message.findtext("source") or "")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--ts", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        found_ts = os.path.join(scratch, "found.ts")
        run = subprocess.run([args.lupdate, "-silent", "-locations", "none", *args.folders, "-ts", found_ts],
                             capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(found_ts):
            sys.stderr.write("lupdate failed:\n" + run.stdout + run.stderr)
            return 2
        missing = sorted(sources(found_ts) - sources(args.ts))
    for text in missing:
        print("no entry in %s: %r" % (args.ts, text))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
