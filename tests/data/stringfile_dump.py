#!/usr/bin/env python3
"""Reads a string list (data file + "<data>.idx") with struct alone, checks its
layout and writes the entries' bytes, in index order, to standard output.

  stringfile_dump.py DATA [--kept | --open] [--nul]

--kept: a closed kept list: the index is 6*count records then the count (<I).
--open: a list that is still open (or a temporary list): records only.
--nul: a zero byte after each entry (listing entries carry their own line ends).
"""
import struct
import sys


def main():
    data_path = sys.argv[1]
    mode = "--open" if "--open" in sys.argv[2:] else "--kept"
    sep = b"\0" if "--nul" in sys.argv[2:] else b""
    with open(data_path, "rb") as f:
        data = f.read()
    with open(data_path + ".idx", "rb") as f:
        idx = f.read()
    if mode == "--kept":
        assert len(idx) >= 4, "kept index without its count"
        (count,) = struct.unpack_from("<I", idx, len(idx) - 4)
        assert len(idx) == 6 * count + 4, "index length %d for count %d" % (len(idx), count)
    else:
        assert len(idx) % 6 == 0, "open index of %d bytes is not whole records" % len(idx)
        count = len(idx) // 6
    out = sys.stdout.buffer
    for i in range(count):
        offset, length = struct.unpack_from("<IH", idx, 6 * i)
        assert offset + length <= len(data), "record %d points outside the data file" % i
        out.write(data[offset:offset + length] + sep)
    out.flush()


if __name__ == "__main__":
    main()
