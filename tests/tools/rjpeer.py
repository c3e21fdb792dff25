#!/usr/bin/env python3
"""A scripted peer of the TCP link, for checking the C++ link ends.

Each frame travels in an envelope: struct.pack('>II', 0xAA88BB77, len(frame)) + frame.

  rjpeer.py client PORT STEP...   connects to 127.0.0.1:PORT, then runs the steps
  rjpeer.py server STEP...        listens on 127.0.0.1 (free port), prints "port N",
                                  accepts one connection, then runs the steps

Steps:
  send:HEX           the envelope of the frame, in one write
  glue:HEX,HEX...    several envelopes in one write
  raw:HEX            these bytes as they are
  split:HEX:AT:MS    the envelope in two writes, AT bytes first, MS ms apart
  bytes:HEX:MS       the envelope one byte per write, MS ms apart
  sleep:MS
  read:N             reads N envelopes, prints "frame HEX" for each
  readraw:N          reads exactly N bytes, prints "raw HEX"
  waitclose          reads until the other end closes, prints "closed"
A write that fails prints "send failed" and ends the steps.
"""
import socket
import struct
import sys
import time

MAGIC = 0xAA88BB77


def envelope(hex_frame):
    frame = bytes.fromhex(hex_frame)
    return struct.pack('>II', MAGIC, len(frame)) + frame


def read_exact(conn, n):
    data = b''
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError('closed after %d of %d bytes' % (len(data), n))
        data += chunk
    return data


def say(text):
    print(text, flush=True)


def run(conn, steps):
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    for step in steps:
        kind, _, arg = step.partition(':')
        try:
            if kind == 'send':
                conn.sendall(envelope(arg))
            elif kind == 'glue':
                conn.sendall(b''.join(envelope(f) for f in arg.split(',')))
            elif kind == 'raw':
                conn.sendall(bytes.fromhex(arg))
            elif kind == 'split':
                frame, at, ms = arg.split(':')
                data = envelope(frame)
                conn.sendall(data[:int(at)])
                time.sleep(int(ms) / 1000)
                conn.sendall(data[int(at):])
            elif kind == 'bytes':
                frame, ms = arg.split(':')
                for b in envelope(frame):
                    conn.sendall(bytes([b]))
                    time.sleep(int(ms) / 1000)
            elif kind == 'sleep':
                time.sleep(int(arg) / 1000)
            elif kind == 'read':
                for _ in range(int(arg)):
                    magic, n = struct.unpack('>II', read_exact(conn, 8))
                    if magic != MAGIC:
                        raise ValueError('bad magic %08x' % magic)
                    say('frame ' + read_exact(conn, n).hex())
            elif kind == 'readraw':
                say('raw ' + read_exact(conn, int(arg)).hex())
            elif kind == 'waitclose':
                while conn.recv(65536):
                    pass
                say('closed')
            else:
                raise ValueError('unknown step ' + step)
        except (BrokenPipeError, ConnectionResetError):
            say('send failed')
            return


def main(argv):
    if len(argv) >= 2 and argv[0] == 'client':
        with socket.create_connection(('127.0.0.1', int(argv[1])), timeout=30) as conn:
            run(conn, argv[2:])
    elif len(argv) >= 1 and argv[0] == 'server':
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
            listener.bind(('127.0.0.1', 0))
            listener.listen(1)
            listener.settimeout(30)
            say('port %d' % listener.getsockname()[1])
            conn, _ = listener.accept()
            conn.settimeout(30)
            with conn:
                run(conn, argv[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
