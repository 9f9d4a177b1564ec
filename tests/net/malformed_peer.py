#!/usr/bin/env python3
"""A peer that sends malformed packets to a listening packet stream on 127.0.0.1.

Each case goes on its own connection: the malformed bytes, then one good packet
(type 30, 14 bytes, tagged). The receiver echoes every good packet and closes a
stream that it ends. A case that must end its stream expects the connection to
close without the echo; any other case expects the echo of its good packet.
Usage: malformed_peer.py PORT. Exits 0 when every case behaved.
"""
import socket
import struct
import sys
import time

FIXED, COUNTED, CONTAINER = 30, 95, 4


def packet(ptype, body=b"", length=None, version=1):
    if length is None:
        length = 4 + len(body)
    return struct.pack("<BBH", version, ptype, length & 0xFFFF) + body


def fixed(tag):
    return packet(FIXED, struct.pack("<I", tag) + bytes(6))


def counted(count, values):
    body = struct.pack("<Hi", 0x1234, count)
    body += b"".join(struct.pack("<H", i * 7) for i in range(values))
    return packet(COUNTED, body)


def container(*inner, adjust=0):
    data = b"".join(inner)
    return packet(CONTAINER, data, 4 + len(data) + adjust)


TWO = fixed(1) + fixed(2)

# (name, chunks sent one after another, the stream must end)
CASES = [
    ("zero length", [packet(FIXED, length=0)], True),
    ("length below the header", [packet(FIXED, length=3)], True),
    ("length beyond the buffer", [packet(COUNTED, length=5000)], True),
    ("type 0", [packet(0, bytes(10))], False),
    ("type 127", [packet(127, bytes(10))], False),
    ("spoofed termination", [packet(2)], False),
    ("no handler", [packet(50, bytes(28))], False),
    ("wrong fixed length", [packet(FIXED, bytes(11))], False),
    ("count beyond the bytes", [counted(100, 2)], False),
    ("huge count", [counted(0x7FFFFFFF, 1)], False),
    ("count left unset", [counted(-1, 1)], False),
    ("container one byte short", [packet(CONTAINER, TWO[:-1], 4 + len(TWO) - 1)], True),
    ("container one byte long", [packet(CONTAINER, TWO + b"\0")], True),
    ("container with a 2-byte packet", [container(packet(FIXED, length=2))], True),
    ("container with a bad packet", [container(packet(127, bytes(4)))], False),
    ("header in chunks", [fixed(7)[:1], fixed(7)[1:3], fixed(7)[3:]], False),
]


def tags(data):
    """Tags of the type-30 packets in a byte stream of containers; the rest unread."""
    found, offset = [], 0
    while len(data) - offset >= 4:
        _, ptype, length = struct.unpack_from("<BBH", data, offset)
        if length < 4 or len(data) - offset < length:
            break
        if ptype == CONTAINER:
            found += tags(data[offset + 4:offset + length])[0]
        elif ptype == FIXED and length == 14:
            found.append(struct.unpack_from("<I", data, offset + 4)[0])
        offset += length
    return found, data[offset:]


def main():
    port = int(sys.argv[1])
    deadline = time.monotonic() + 10
    connections = []
    for index, (name, chunks, ends) in enumerate(CASES):
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        for chunk in chunks:
            s.sendall(chunk)
            time.sleep(0.02)
        s.sendall(fixed(1000 + index))
        connections.append((index, name, ends, s))

    failures = []
    for index, name, ends, s in connections:
        data, echoed, closed = b"", False, False
        s.settimeout(0.2)
        while time.monotonic() < deadline and not (echoed or closed):
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                continue
            except ConnectionError:
                closed = True
                break
            if not chunk:
                closed = True
                break
            data += chunk
            echoed = (1000 + index) in tags(data)[0]
        if ends and (echoed or not closed):
            failures.append(f"{name}: the stream should have ended")
        if not ends and not echoed:
            failures.append(f"{name}: the good packet after it was not echoed")
    for _, _, _, s in connections:
        s.close()
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
