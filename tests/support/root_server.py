#!/usr/bin/env python3
"""A scripted root server for the lobby tests, on 127.0.0.1 only.

Usage: root_server.py TCP_PORT UDP_PORT LOG [BATTLE_ADDRESS] [--sub-id N] [--seconds S]
                      [--bind ADDRESS] [--broadcast ADDRESS]

It answers LAN queries (packet 102 kind 0, broadcast on UDP_PORT) with an answer of
kind 1 naming TCP_PORT, broadcast to the loopback's broadcast address so that every
program searching on this machine hears it. On TCP_PORT it takes challenge logins: a
login (28) is answered by a reply (29) with code 1 and the subscriber id N; a hello
(22) by a welcome (15) with a root server list, three zones and friends (one of them in
a zone the welcome does not list), then the logged-in player's arrival (32) and, when
a battle address is given, the battle server packet (27) that sends the player to that
game server. It listens on 127.0.0.1 and broadcasts to the loopback's broadcast address
unless --bind and --broadcast name others (inside network namespaces that a test made
itself). Every packet it receives is written to LOG as one line ("GOT type ..."),
the fields of logins and hellos spelled out. It ends by itself after S seconds.
"""
import select
import socket
import struct
import sys
import time



def packet(ptype, body):
    return struct.pack("<BBH", 1, ptype, 4 + len(body)) + body


def server_list(entries):
    out = struct.pack(">H", len(entries))
    for e in entries:
        out += struct.pack(">H", len(e)) + e
    return out


def welcome():
    servers = server_list([b"127.0.0.1:7000", b"rootb.invalid:7001"])
    zones = [(3, 1, 2), (7, -1, 4), (9, 0, 0)]
    friends = [(7, 5001), (7, 5002), (4, 5003)]  # zone 4 is not listed: dropped
    body = struct.pack("<HHBBbbii", 10, 37, 0, 7, len(zones), len(friends), len(servers), 42)
    body += servers
    body += b"".join(struct.pack("<bbb", *z) for z in zones)
    body += b"".join(struct.pack("<bi", *f) for f in friends)
    return packet(15, body)


def login_reply(sub_id):
    return packet(29, struct.pack("<HHiB", 10, 37, sub_id, 1))


def player_add(index, sub_id, name):
    name = name + b"\0"
    body = struct.pack("<BiHHB4sB6s10sIffBBI", index, sub_id, 32, 37, 0, b"\0" * 4, len(name), b"\0" * 6,
                       b"\0" * 10, 1, 10.0, 12.0, 0, 0, 0)
    return packet(32, body + name)


def battle_server(address):
    return packet(27, struct.pack("<i30s", 1, address.encode()[:29]))


def describe(ptype, p):
    if ptype == 28 and len(p) >= 46:
        major, minor, oldest, lang, sub_id, _, zone = struct.unpack_from("<HHHBiiB", p, 4)
        name_len = p[45]
        name = p[46:46 + name_len].rstrip(b"\0").decode("latin-1")
        return "GOT 28 version %d.%d oldest %d sub %d zone %d name %s" % (major, minor, oldest, sub_id, zone, name)
    if ptype == 22 and len(p) >= 14:
        _, friends, number, level = struct.unpack_from("<Bbii", p, 4)
        return "GOT 22 server %d level %d" % (number, level)
    if ptype == 31 and len(p) >= 12:
        sub_id, flags = struct.unpack_from("<iI", p, 4)
        return "GOT 31 sub %d flags %#x" % (sub_id, flags)
    return "GOT %d length %d" % (ptype, len(p))


def split(buf):
    """Whole packets of a TCP byte stream (containers opened); the rest stays."""
    out = []
    while len(buf) >= 4:
        length = struct.unpack_from("<H", buf, 2)[0]
        if length < 4 or len(buf) < length:
            break
        p, buf = buf[:length], buf[length:]
        if p[1] == 4:
            inner, _ = split(p[4:])
            out += inner
        else:
            out.append(p)
    return out, buf


def main():
    args = sys.argv[1:]
    sub_id, seconds = 1002, 30.0
    if "--sub-id" in args:
        i = args.index("--sub-id")
        sub_id = int(args[i + 1])
        del args[i:i + 2]
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    bind, broadcast = "127.0.0.1", "127.255.255.255"
    if "--bind" in args:
        i = args.index("--bind")
        bind = args[i + 1]
        del args[i:i + 2]
    if "--broadcast" in args:
        i = args.index("--broadcast")
        broadcast = args[i + 1]
        del args[i:i + 2]
    tcp_port, udp_port, log_path = int(args[0]), int(args[1]), args[2]
    battle = args[3] if len(args) > 3 else None
    log = open(log_path, "w", buffering=1)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((bind, tcp_port))
    listener.listen(4)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    udp.bind(("0.0.0.0", udp_port))
    log.write("LISTENING\n")

    clients = {}
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([listener, udp] + list(clients), [], [], 0.1)
        for s in ready:
            if s is listener:
                c, _ = listener.accept()
                clients[c] = b""
                log.write("ACCEPTED\n")
            elif s is udp:
                data, peer = udp.recvfrom(2048)
                if len(data) == 12 and data[1] == 102:
                    kind, query = struct.unpack_from("<ii", data, 4)
                    if kind == 0:
                        log.write("GOT 102 query %d from %s\n" % (query & 0xFFFFFFFF, peer[0]))
                        udp.sendto(packet(102, struct.pack("<ii", 1, tcp_port)), (broadcast, udp_port))
            else:
                chunk = s.recv(65536)
                if not chunk:
                    log.write("CLOSED\n")
                    del clients[s]
                    s.close()
                    continue
                packets, clients[s] = split(clients[s] + chunk)
                for p in packets:
                    log.write(describe(p[1], p) + "\n")
                    if p[1] == 28:
                        s.sendall(login_reply(sub_id))
                    elif p[1] == 22:
                        s.sendall(welcome() + player_add(5, sub_id, b"Lobbyist"))
                        if battle:
                            s.sendall(battle_server(battle))
                            log.write("SENT 27 %s\n" % battle)
    log.write("DONE\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
