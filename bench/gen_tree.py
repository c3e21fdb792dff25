#!/usr/bin/env python3
"""Writes a reproducible tree of files for the backup benchmarks.

About one file in a hundred has 1 to 2 MiB; the others 1 to 64 KiB (log-
uniform, scaled so that the tree holds about --bytes in all). Half of the
files are compressible text, half random bytes, spread over nested folders.
"""
import argparse
import math
import os
import random

KIB = 1024
MIB = 1024 * KIB


def text_corpus(rng):
    words = [b"backup", b"journal", b"listing", b"package", b"selection", b"folder", b"service", b"item",
             b"restore", b"archive", b"version", b"mailbox"]
    lines = [b" ".join(rng.choice(words) for _ in range(10)) + b"\n" for _ in range(4096)]
    return b"".join(lines) * 8   # a few MiB to cut the text files from


def sizes(rng, files, budget):
    big = [rng.randint(MIB, 2 * MIB) if rng.random() < 0.01 else 0 for _ in range(files)]
    small = [0 if b else int(math.exp(rng.uniform(math.log(KIB), math.log(64 * KIB)))) for b in big]
    room = max(budget - sum(big), 0)
    scale = room / max(sum(small), 1)
    return [b or max(KIB, min(64 * KIB, int(s * scale))) for b, s in zip(big, small)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--bytes", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True, help="folder to fill (created)")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    corpus = text_corpus(rng)
    total = 0
    for i, size in enumerate(sizes(rng, args.files, args.bytes)):
        folder = os.path.join(args.out, "d%02d" % (i % 37), "s%02d" % (i % 11))
        os.makedirs(folder, exist_ok=True)
        if i % 2 == 0:
            start = rng.randrange(len(corpus) - size) if size < len(corpus) else 0
            data, name = corpus[start:start + size], "f%05d.txt" % i
        else:
            data, name = rng.randbytes(size), "f%05d.bin" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d files, %d bytes" % (args.files, total))


if __name__ == "__main__":
    main()
