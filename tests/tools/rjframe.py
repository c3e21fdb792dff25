#!/usr/bin/env python3
"""Independent decoder and encoder of command frames, for checking the C++ code.

A frame: b'RJ' 2 0, one byte (bit 7 answer flag, bits 0-6 code), a big-endian
32-bit id, then fields: a type byte and its value, numbers big-endian.

  rjframe.py decode HEX...         prints, one line per frame,
                                   id=33 ans=0 code=0 fields=[u32:1, str:'ab']
  rjframe.py encode ID [--answer CODE] FIELD...   prints the frame in hex
     FIELD is TYPE:VALUE with TYPE one of i16 u16 i32 u32 i64 u64 bool str bin
     (bool: 1/0/true/false; bin: hex digits)

Malformed fields decode as bad<type>, as the program records them (size 0).
"""
import struct
import sys

HEADER = b'RJ\x02\x00'
FIXED = {1: ('i16', '>h'), 2: ('u16', '>H'), 3: ('i32', '>i'), 4: ('u32', '>I'),
         5: ('i64', '>q'), 6: ('u64', '>Q'), 7: ('bool', '>B')}
BY_NAME = {name: (code, fmt) for code, (name, fmt) in FIXED.items()}


def decode(frame):
    if len(frame) < 9:
        raise ValueError('frame shorter than 9 bytes')
    if frame[:4] != HEADER:
        raise ValueError('bad header')
    flag = frame[4]
    ident, = struct.unpack('>I', frame[5:9])
    fields = []
    p = 9
    while p < len(frame):
        t = frame[p]
        rest = frame[p + 1:]
        if t in FIXED:
            name, fmt = FIXED[t]
            n = struct.calcsize(fmt)
            if len(rest) >= n:
                v, = struct.unpack(fmt, rest[:n])
                fields.append('bool:%s' % ('true' if v else 'false') if t == 7 else '%s:%d' % (name, v))
                p += 1 + n
            else:
                fields.append('bad%d' % t)
                p += 1
        elif t == 8:
            end = rest.find(b'\x00')
            if end < 0:
                fields.append('bad8')
                p += 1
            else:
                fields.append('str:%r' % rest[:end].decode('utf-8', 'replace'))
                p += 1 + end + 1
        elif t == 9:
            if len(rest) < 4:
                fields.append('bad9')
                p += 5
            else:
                n, = struct.unpack('>I', rest[:4])
                if n <= len(rest) - 4:
                    fields.append('bin:%s' % rest[4:4 + n].hex())
                    p += 5 + n
                else:
                    fields.append('bad9')
                    p += 5
        else:
            fields.append('bad%d' % t)
            p += 1
    return 'id=%d ans=%d code=%d fields=[%s]' % (ident, flag >> 7, flag & 0x7F, ', '.join(fields))


def encode_field(field):
    kind, _, value = field.partition(':')
    if kind == 'str':
        return b'\x08' + value.encode('utf-8').split(b'\x00')[0] + b'\x00'
    if kind == 'bin':
        data = bytes.fromhex(value)
        return b'\x09' + struct.pack('>I', len(data)) + data
    if kind == 'bool':
        return b'\x07' + (b'\x01' if value.lower() in ('1', 'true') else b'\x00')
    if kind in BY_NAME:
        code, fmt = BY_NAME[kind]
        return bytes([code]) + struct.pack(fmt, int(value, 0))
    raise ValueError('unknown field type ' + kind)


def encode(args):
    ident = int(args[0], 0)
    flag = 0
    fields = args[1:]
    if fields[:1] == ['--answer']:
        flag = 0x80 | (int(fields[1], 0) & 0x7F)
        fields = fields[2:]
    return HEADER + bytes([flag]) + struct.pack('>I', ident) + b''.join(encode_field(s) for s in fields)


def main(argv):
    if len(argv) >= 2 and argv[0] == 'decode':
        for frame in argv[1:]:
            print(decode(bytes.fromhex(frame)))
    elif len(argv) >= 2 and argv[0] == 'encode':
        print(encode(argv[1:]).hex())
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv[1:]))
    except ValueError as e:
        print('rjframe: %s' % e, file=sys.stderr)
        sys.exit(1)
