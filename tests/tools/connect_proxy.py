#!/usr/bin/env python3
"""A CONNECT proxy on 127.0.0.1 for tests: tunnels to loopback targets only and
appends each request line and its Proxy-Authorization header to a record file.
With --auth, a CONNECT without those Basic credentials gets 407.

connect_proxy.py --port-file F --record FILE [--auth USER:PASSWORD]
"""
import argparse
import base64
import binascii
import os
import select
import socket
import threading


def tunnel(a, b):
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], 60)
        if not readable:
            return
        for s in readable:
            data = s.recv(65536)
            if not data:
                return
            (b if s is a else a).sendall(data)


def basic_credentials(auth):
    """The user:password bytes of a Basic Proxy-Authorization value, or None."""
    scheme, _, token = auth.partition(b" ")
    if scheme.lower() != b"basic":
        return None
    try:
        return base64.b64decode(token.strip(), validate=True)
    except (binascii.Error, ValueError):
        return None


def handle(conn, record, lock, credentials):
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        lines = head.split(b"\r\n")
        auth = b""
        for line in lines[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"proxy-authorization":
                auth = value.strip()
        with lock:
            with open(record, "ab") as f:
                f.write(lines[0] + b"\t" + auth + b"\n")
        parts = lines[0].split()
        if len(parts) != 3 or parts[0] != b"CONNECT":
            conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        if credentials is not None and basic_credentials(auth) != credentials:
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                         b"Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n")
            return
        host, _, port = parts[1].rpartition(b":")
        if host not in (b"127.0.0.1", b"localhost"):
            conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        upstream = socket.create_connection(("127.0.0.1", int(port)))
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if rest:
            upstream.sendall(rest)
        tunnel(conn, upstream)
        upstream.close()
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--auth", help="USER:PASSWORD that every CONNECT must carry")
    args = parser.parse_args()
    credentials = os.fsencode(args.auth) if args.auth is not None else None
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % listener.getsockname()[1])
    os.replace(tmp, args.port_file)
    lock = threading.Lock()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, args.record, lock, credentials), daemon=True).start()


if __name__ == "__main__":
    main()
