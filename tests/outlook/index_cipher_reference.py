#!/usr/bin/env python3
"""An independent model of the contacts index cipher, mode 0 of Triple-DES.

usage: index_cipher_reference.py encipher|decipher KEY_A_HEX PASSWORD2 SOURCE DESTINATION

Python has no RIPEMD-256, so key A (24 bytes) comes in hex; key B is
MD5(password2) followed by eight zero bytes.
"""
import hashlib
import sys

try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
except ImportError:
    from cryptography.hazmat.primitives.ciphers.algorithms import TripleDES
from cryptography.hazmat.primitives.ciphers import Cipher, modes


def ecb(key):
    cipher = Cipher(TripleDES(key), modes.ECB())
    return cipher.encryptor(), cipher.decryptor()


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def main():
    direction, key_a_hex, password2, source, destination = sys.argv[1:6]
    enc_a, _ = ecb(bytes.fromhex(key_a_hex))
    feedback = enc_a.update(b"\xff" * 8)
    enc_b, dec_b = ecb(hashlib.md5(password2.encode("utf-8")).digest() + b"\x00" * 8)
    data = open(source, "rb").read()
    out = bytearray()
    whole = len(data) - len(data) % 8
    for at in range(0, whole, 8):
        block = data[at:at + 8]
        if direction == "encipher":
            c = enc_b.update(xor(block, feedback))
            out += c
        else:
            c = block
            out += xor(dec_b.update(c), feedback)
        feedback = xor(c, feedback)
    if whole < len(data):
        x = enc_b.update(feedback)
        out += xor(data[whole:], x)
    open(destination, "wb").write(bytes(out))


main()
