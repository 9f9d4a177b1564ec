#!/usr/bin/env python3
"""A hostile peer of a listening game server on 127.0.0.1.

Usage: hostile_peer.py PORT CATALOGUE
CATALOGUE is the server's own description of its packet types, one line a type:
"type fixed senders tails", tails a list of "kind:countOffset:countWidth:signed:size"
(kind 1 counted, 2 the rest of the packet) joined by commas, or "-".

On one connection it first speaks as a peer that has not logged in, then, after a
login request that the server answers by taking it as player 3, as that player. In
each role it sends every type with a short, a long and a lying length, and every
type that the role may not send in a well-formed packet; then one well-formed packet
of every type that the role may send (the login last in the first role). The server
must hand exactly those well-formed packets to its handlers, in that order.
"""
import socket
import struct
import sys
import time

FROM_CLIENT, FROM_PENDING = 0x10, 0x20
LOGIN = 39
SKIPPED = {1, 2, 4, 6}  # stream events and the transport itself
WIDTH = {1: "B", 2: "H", 4: "I"}


def read_catalogue(path):
    types = []
    for line in open(path):
        t, fixed, senders, tails = line.split()
        parts = [] if tails == "-" else [tuple(int(x) for x in p.split(":")) for p in tails.split(",")]
        types.append((int(t), int(fixed), int(senders), parts))
    return types


def packet(ptype, fixed, tails, count=2):
    """A well-formed packet: the fixed part and the variable parts filled with the
    patterns the server's own test builder uses (byte i: i x 29 + type in the fixed
    part, i x 13 + 1 after it)."""
    body = bytearray((i * 29 + ptype) & 0xFF for i in range(fixed))
    length = fixed
    for kind, offset, width, _signed, size in tails:
        if kind == 2:
            length += 5
            continue
        struct.pack_into("<" + WIDTH[width], body, offset, count)
        length += count * size
    body += bytes((i * 13 + 1) & 0xFF for i in range(fixed, length))
    struct.pack_into("<BBH", body, 0, 1, ptype, length)
    return bytes(body)


def reframed(raw, length):
    """The packet cut or padded to length, its header saying so."""
    raw = raw[:length] + bytes(max(0, length - len(raw)))
    return raw[:2] + struct.pack("<H", length) + raw[4:]


def bad_ones(ptype, fixed, tails):
    good = packet(ptype, fixed, tails)
    if any(kind == 2 for kind, *_ in tails):  # of any length from its fixed part on
        return [reframed(good, fixed - 1), reframed(good, 4)]
    out = [reframed(good, len(good) - 1), reframed(good, 4), reframed(good, len(good) + 1)]
    counted = [t for t in tails if t[0] == 1]
    if counted:
        _, offset, width, signed, _ = counted[0]
        lying = bytearray(good)
        struct.pack_into("<" + WIDTH[width], lying, offset, 3)  # one element more than sent
        out.append(bytes(lying))
        if signed:
            negative = bytearray(good)
            struct.pack_into("<" + WIDTH[width].lower(), negative, offset, -1)
            out.append(bytes(negative))
    return [b for b in out if b != good]


def speak(s, types, role):
    for ptype, fixed, senders, tails in types:
        if ptype in SKIPPED:
            continue
        for b in bad_ones(ptype, fixed, tails):
            s.sendall(b)
        if not senders & role:
            s.sendall(packet(ptype, fixed, tails))
    good = [t for t in types if t[0] not in SKIPPED and t[2] & role and t[0] != LOGIN]
    for ptype, fixed, senders, tails in good:
        s.sendall(packet(ptype, fixed, tails))
    if role == FROM_PENDING:
        login = next(t for t in types if t[0] == LOGIN)
        s.sendall(packet(*login[:2], login[3]))


def main():
    port, types = int(sys.argv[1]), read_catalogue(sys.argv[2])
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    speak(s, types, FROM_PENDING)
    s.settimeout(10)
    if len(s.recv(4)) == 0:  # the server's answer to the login
        return 1
    speak(s, types, FROM_CLIENT)
    time.sleep(0.5)
    s.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
