#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that holds back lag probes.

Usage: lag_proxy.py TARGET_PORT DELAY_MS...
It listens on a port of its own (printed on the first line of its output), takes one
connection and links it to TARGET_PORT. Packets towards the target are read whole
(4-byte header: version, type, little-endian length); each one that is or holds a lag
probe (type 5) waits for the next delay of the list, in turn; everything else and the
whole way back passes at once, in order. Ends when either side closes, or after 30 s.
"""
import collections
import selectors
import socket
import struct
import sys
import time

PROBE, CONTAINER = 5, 4


def holds_probe(packet):
    _, ptype, length = struct.unpack_from("<BBH", packet, 0)
    if ptype == PROBE:
        return True
    if ptype != CONTAINER:
        return False
    offset = 4
    while offset + 4 <= length:
        _, inner, inner_length = struct.unpack_from("<BBH", packet, offset)
        if inner == PROBE:
            return True
        if inner_length < 4:
            break
        offset += inner_length
    return False


def main():
    target = int(sys.argv[1])
    delays = [int(d) / 1000.0 for d in sys.argv[2:]] or [0.0]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(10)
    near, _ = listener.accept()
    far = socket.create_connection(("127.0.0.1", target), timeout=5)
    for s in (near, far):
        s.setblocking(False)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    sel = selectors.DefaultSelector()
    sel.register(near, selectors.EVENT_READ)
    sel.register(far, selectors.EVENT_READ)
    pending = b""
    queue = collections.deque()  # (due, bytes) towards the target, in order
    probes = 0
    end = time.monotonic() + 30
    while time.monotonic() < end:
        timeout = 0.05
        if queue:
            timeout = max(0.0, min(timeout, queue[0][0] - time.monotonic()))
        for key, _ in sel.select(timeout):
            try:
                data = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            except ConnectionError:
                data = b""
            if not data:
                return 0
            if key.fileobj is far:
                near.sendall(data)
                continue
            pending += data
            while len(pending) >= 4:
                length = struct.unpack_from("<H", pending, 2)[0]
                if length < 4 or len(pending) < length:
                    break
                packet, pending = pending[:length], pending[length:]
                due = time.monotonic()
                if holds_probe(packet):
                    due += delays[probes % len(delays)]
                    probes += 1
                if queue:
                    due = max(due, queue[-1][0])
                queue.append((due, packet))
        while queue and queue[0][0] <= time.monotonic():
            far.sendall(queue.popleft()[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
