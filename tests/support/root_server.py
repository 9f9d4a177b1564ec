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

With --lobby, the welcome is followed by a lobby: the layout (38), battle 3 with its
master "Master" in slot 2, its options and description, and "Wanderer" in open sky.
It then answers as a root server does: a move (30) seats the logged-in player where it
asks (the master of an empty battle), its flags word (31) comes back in an update with
the connected mark, and a start (31 with 18) sends the battle server packet. With
--hostile, lies come first: every lobby type cut short and too long, ids, slots and
counts outside the tables, positions that are no numbers and texts that are too long.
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


def player_update(index, flags, x, y, battle, slot):
    return packet(34, struct.pack("<BhffBB", index, flags, x, y, battle, slot))


def player_del(ids):
    return packet(33, struct.pack("<B", len(ids)) + bytes(ids))


def battle_add(index, x, y, flags=2):
    return packet(35, struct.pack("<BB6sff", index, flags, b"\0" * 6, x, y))


def battle_del(index):
    return packet(36, struct.pack("<B", index))


def zone_info(values):
    contact = b"".join(struct.pack("<f", v) for v in values)
    return packet(38, struct.pack("<HBBB", 0, len(contact), 100, 80) + contact)


def battle_options(index, data):
    return packet(103, struct.pack("<BH", index, len(data)) + data)


def battle_description(index, text):
    text = text + b"\0"
    return packet(113, struct.pack("<BiB", index, 0, len(text)) + text)


def lobby_player(index, sub_id, name, flags, x, y, battle, slot, oldest=32, minor=37):
    name = name + b"\0"
    body = struct.pack("<BiHHB4sB6s10sIffBBI", index, sub_id, oldest, minor, 0, b"\0" * 4, len(name), b"\0" * 6,
                       b"\0" * 10, flags, x, y, battle, slot, 0)
    return packet(32, body + name)


def lobby():
    """Battle 3 with its master, a wanderer, the layout, options and a description."""
    return (zone_info([40.0, 30.0, 14.0, 8.0]) + battle_add(3, 30.0, 20.0) + battle_add(5, 50.0, 20.0) +
            lobby_player(8, 2002, b"Master", 0x1 | 0x4 | 0x2 | 0x2000, 30.0, 18.0, 3, 2) +
            lobby_player(9, 2003, b"Wanderer", 0x1, 55.0, 40.0, 0, 0) +
            battle_options(3, bytes([1, 1, 0, 1, 1, 0, 1, 0] + [0] * 8)) +
            battle_description(3, b"Come and fight"))


def cut(p, length):
    """A packet whose header claims the given length (the bytes cut or padded)."""
    body = (p[4:] + b"\0" * 64)[:max(length - 4, 0)]
    return struct.pack("<BBH", 1, p[1], length) + body


def lies():
    """Lobby packets that lie: lengths, ids, slots, counts, numbers and texts."""
    nan = float("nan")
    inf = float("inf")
    out = b""
    for p in [lobby_player(12, 4012, b"Short", 1, 1, 1, 0, 0), player_update(9, 1, 1, 1, 0, 0), player_del([9]),
              battle_add(4, 1, 1), battle_del(4), zone_info([1, 2, 3]), battle_options(3, b"\1" * 16),
              battle_description(3, b"short")]:
        out += cut(p, len(p) - 1) + cut(p, len(p) + 3)
    out += packet(33, struct.pack("<B", 5) + bytes([9]))  # a count that lies
    out += packet(113, struct.pack("<BiB", 3, 0, 60) + b"x" * 10)  # a length that lies
    for index in (0, 40, 255):
        out += lobby_player(index, 4000 + index, b"Outside", 1, 1, 1, 0, 0)
        out += player_update(index, 1, 1, 1, 0, 0)
    out += lobby_player(13, 4013, b"FarBattle", 1, 1, 1, 10, 0)
    out += lobby_player(14, 4014, b"FarSlot", 1, 1, 1, 3, 8)
    out += lobby_player(15, 4015, b"Taken", 1, 1, 1, 3, 2)
    out += lobby_player(16, 4016, b"NoNumber", 1, nan, 1, 0, 0)
    out += player_update(9, 1, inf, 1, 0, 0)
    out += player_update(9, 1, 1, 1, 3, 200)
    out += player_update(9, 1, 1, 1, 3, 2)  # the master's slot
    out += player_del([0, 45, 200])
    out += battle_add(0, 1, 1) + battle_add(10, 1, 1) + battle_add(3, 1, 1) + battle_add(6, nan, 1)
    out += battle_del(10) + battle_del(7)
    out += battle_options(10, b"\1" * 16) + battle_options(3, b"\1" * 161)
    out += battle_description(12, b"nowhere") + battle_description(3, b"y" * 50)
    out += zone_info([nan, 30.0, 14.0]) + zone_info([40.0, 30.0, -2.0])
    out += packet(37, struct.pack("<HH", 0, 99))  # a refusal code nobody knows
    return out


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
    if ptype == 30 and len(p) >= 14:
        x, y, battle, slot = struct.unpack_from("<ffBB", p, 4)
        return "GOT 30 battle %d slot %d" % (battle, slot)
    if ptype == 103 and len(p) >= 7:
        battle, length = struct.unpack_from("<BH", p, 4)
        return "GOT 103 battle %d length %d" % (battle, length)
    if ptype == 113 and len(p) >= 10:
        battle, _, length = struct.unpack_from("<BiB", p, 4)
        return "GOT 113 battle %d text %s" % (battle, p[10:10 + length].rstrip(b"\0").decode("latin-1"))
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


def answer_lobby(s, p, seat, battle, log):
    """The root server's answers to the logged-in player (challenge player 5)."""
    if p[1] == 30 and len(p) >= 14:
        x, y, b, slot = struct.unpack_from("<ffBB", p, 4)
        if b and b != 3:
            seat["flags"] |= 0x4  # the first in an empty battle is its master
        elif not b:
            seat["flags"] &= ~0x4
        seat["battle"], seat["slot"] = b, slot
        s.sendall(player_update(5, seat["flags"], x, y, b, slot))
    elif p[1] == 31 and len(p) >= 12:
        _, flags = struct.unpack_from("<iI", p, 4)
        if flags == 18:
            log.write("START\n")
            if battle:
                s.sendall(battle_server(battle))
                log.write("SENT 27 %s\n" % battle)
        elif flags not in (8, 128):
            seat["flags"] = (flags & 0x7) | 0x1 | 0x2000
            s.sendall(player_update(5, seat["flags"], 0.0, 0.0, seat["battle"], seat["slot"]))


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
    with_lobby = "--lobby" in args
    hostile = "--hostile" in args
    args = [a for a in args if a not in ("--lobby", "--hostile")]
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
    seat = {"flags": 1, "battle": 0, "slot": 0}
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
                        if hostile:
                            s.sendall(lobby() + lies())
                            log.write("SENT lies\n")
                        elif with_lobby:
                            s.sendall(lobby())
                            log.write("SENT lobby\n")
                        elif battle:
                            s.sendall(battle_server(battle))
                            log.write("SENT 27 %s\n" % battle)
                    elif with_lobby or hostile:
                        answer_lobby(s, p, seat, battle, log)
    log.write("DONE\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
