#!/usr/bin/env python3
"""Rebuilds what the service stand-in stored, with outside tools only.

usage: backup_rebuild.py ACCOUNT_FOLDER KEY1 KEY2 TARGET_ROOT

For every line of ACCOUNT_FOLDER/listing.txt, in order (later versions win):
checks the description's key order, ACRC (zlib) and ASIZE of store/r<N>.enc,
deciphers its whole 8-byte blocks with openssl (two-key Triple-DES, ECB; one run
for all items), XORs the tail with key 1, gunzips it when AZIP=1 (one gzip run
for all items), takes the tar entry "Fic" with GNU tar (one run for all items)
and writes it to TARGET_ROOT + FNAME. A mail item (AOBJ=1) is the message or address-book file
itself: written to TARGET_ROOT + "mail/" + its reference.
Prints one line per item; exits 1 on the first mismatch.
With TARGET_ROOT "-" nothing is written: each file item's package is listed
instead, one line "reference|FNAME|mode mtime|tar line", the octal mode and the
time as Python's tarfile reads them and the line of GNU tar --full-time -tv.
"""
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import zlib

account, key1, key2, target = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode(), sys.argv[4]
KEYS = ["VERSION", "AOBJ", "ASUB", "FNAME", "FSIZE", "FDCRE", "FDMOD", "FCRC", "FDTRN", "AZIP", "ACRC", "ASIZE"]
MAIL_KEYS = ["VERSION", "AOBJ", "ASUB", "MSUJ", "MNOM", "MBOX", "MDAT", "MSIZE", "MXID", "MPJ", "FCRC", "FDCRE",
             "FDTRN", "AZIP", "ACRC",
             "ASIZE"]


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def run(args, data):
    done = subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        fail("%s: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


with open(os.path.join(account, "listing.txt"), "rb") as f:
    lines = [l.decode() for l in f.read().split(b"\n") if l]
items = []
for line in lines:
    fields = line.split("|")
    ref = fields[8] if fields[0] == "1" else fields[3]   # mail lines carry it further on
    with open(os.path.join(account, "store", ref + ".desc"), "rb") as f:
        desc = [l.decode().split("=", 1) for l in f.read().split(b"\n") if l]
    keys = [k for k, _ in desc]
    values = dict(desc)
    mail = values.get("AOBJ") == "1"
    expected = [k for k in (MAIL_KEYS if mail else KEYS) if k != "AZIP" or "AZIP" in values]
    if keys != expected:
        fail("%s: key order %s" % (ref, ",".join(keys)))
    with open(os.path.join(account, "store", ref + ".enc"), "rb") as f:
        data = f.read()
    if values["ACRC"] != "$%08X" % zlib.crc32(data) or values["ASIZE"] != str(len(data)):
        fail("%s: ACRC/ASIZE %s %s" % (ref, values["ACRC"], values["ASIZE"]))
    items.append((ref, values, mail, data))

# ECB deciphers each block alone: one openssl run takes the whole blocks of
# every item, and each item's part is cut out of its output at the same offset.
whole = [len(data) - len(data) % 8 for _, _, _, data in items]
deciphered = run(["openssl", "enc", "-d", "-des-ede-ecb", "-nopad", "-K", (key1 + key2).hex()],
                 b"".join(data[:n] for (_, _, _, data), n in zip(items, whole)))
plains = []
offset = 0
for (ref, values, mail, data), n in zip(items, whole):
    plain = deciphered[offset:offset + n]
    offset += n
    plains.append(plain + bytes(b ^ key1[i] for i, b in enumerate(data[n:])))

# One gzip run unpacks every compressed item, each from and to its own file.
with tempfile.TemporaryDirectory() as work:
    packed = [i for i, (_, values, _, _) in enumerate(items) if values.get("AZIP") == "1"]
    for i in packed:
        with open(os.path.join(work, "%d.gz" % i), "wb") as f:
            f.write(plains[i])
    if packed:
        run(["gzip", "-d"] + [os.path.join(work, "%d.gz" % i) for i in packed], b"")
    for i in packed:
        with open(os.path.join(work, str(i)), "rb") as f:
            plains[i] = f.read()

# GNU tar reads the packages of all file items in one run each way: end to end,
# --ignore-zeros stepping over each one's end blocks, they list their entries in
# order and give the contents of their "Fic" entries one after another.
files = [i for i, (_, _, mail, _) in enumerate(items) if not mail]
packages = b"".join(plains[i] for i in files)
listing = run(["tar", "--ignore-zeros", "--full-time", "-tvf", "-"], packages).decode().splitlines() if files else []
bodies = {}
if target != "-" and files:
    sizes = [int(fields[2]) for fields in (line.split(None, 5) for line in listing) if fields[5] == "Fic"]
    if len(sizes) != len(files):
        fail("%d entries Fic in the packages of %d file items" % (len(sizes), len(files)))
    contents = run(["tar", "--ignore-zeros", "-xOf", "-", "Fic"], packages)
    offset = 0
    for i, size in zip(files, sizes):
        bodies[i] = contents[offset:offset + size]
        offset += size

for n, ((ref, values, mail, data), plain) in enumerate(zip(items, plains)):
    if target == "-":
        if not mail:
            [member] = tarfile.open(fileobj=io.BytesIO(plain)).getmembers()
            gnu = listing[files.index(n)]
            print("%s|%s|%o %d|%s" % (ref, values["FNAME"], member.mode, member.mtime, gnu))
        continue
    body = plain if mail else bodies[n]
    path = target + ("mail/" + ref if mail else values["FNAME"])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(body)
    print("%s %s" % (ref, path))
