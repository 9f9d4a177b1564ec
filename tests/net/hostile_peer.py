#!/usr/bin/env python3
"""A hostile peer of a listening game server on 127.0.0.1.

Usage: hostile_peer.py PORT CATALOGUE
       hostile_peer.py PORT CATALOGUE battle SUBID FORT_IMAGE [SID:TYPE[:X:Y]...]
       hostile_peer.py PORT CATALOGUE server
CATALOGUE is the server's own description of its packet types, one line a type:
"type fixed senders tails", tails a list of "kind:countOffset:countWidth:signed:size"
(kind 1 counted, 2 the rest of the packet) joined by commas, or "-".

On one connection it first speaks as a peer that has not logged in, then, after a
login request that the server answers by taking it as player 3, as that player. In
each role it sends every type with a short, a long and a lying length, and every
type that the role may not send in a well-formed packet; then one well-formed packet
of every type that the role may send (the login last in the first role). The server
must hand exactly those well-formed packets to its handlers, in that order.

In the battle role it logs in to a real game server as the player of SUBID with the
fort image of the file, waits for its acceptance, then sends every type short, long
and lying, every type it may send with patterned bytes, and a table of well-formed
packets about other players, ids outside 1..8, squids it may not touch, money it
may not move, the game server's bomb and rain wall records, chat lines in another's name, reward orders
for daises that are none, and orders, pick-ups and prayers for the
units SID:TYPE of other players (to X, Y), sids outside the table and points that are no
numbers; the last one is a reconnect in another player's name, which ends its
connection.

In the server role it listens on 127.0.0.1:PORT as a game server, takes one player's
login request and answers it with lies: every type short, long and lying, every type a
game server may send with patterned bytes, then a table of well-formed packets whose
ids, counts and texts are out of range (player ids 0, 9 and 200, a client list of nine,
long options, a fort that is no fort, a second archipelago, process records of guns,
their animations and daises for forms and squids that are none, bomb records whose counts lie,
rain wall records of squids and fences that are none). It
ends by closing.
"""
import socket
import struct
import sys
import threading
import time

FROM_GAME_SERVER, FROM_CLIENT, FROM_PENDING = 0x02, 0x10, 0x20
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


def wait_for_reply(s):
    """Reads packets (and the packets of containers) until the login reply; answers
    whether it accepted."""
    buf = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            return False
        buf += chunk
        while len(buf) >= 4:
            ptype, length = buf[1], struct.unpack_from("<H", buf, 2)[0]
            if length < 4 or len(buf) < length:
                break
            body, buf = buf[:length], buf[length:]
            inner = [body]
            if ptype == 4:
                inner, rest = [], body[4:]
                while len(rest) >= 4:
                    n = struct.unpack_from("<H", rest, 2)[0]
                    if n < 4:
                        break
                    inner.append(rest[:n])
                    rest = rest[n:]
            for p in inner:
                if p[1] == 40:
                    return p[9] == 1


def drain(s, ended):
    try:
        while s.recv(65536):
            pass
    except OSError:
        pass
    ended.set()


def fixed(ptype, fmt, *values):
    body = struct.pack("<" + fmt, *values)
    return struct.pack("<BBH", 1, ptype, 4 + len(body)) + body


def chat(sender, text, to, flags=1):
    """A chat line as a player's program writes it (header version 3)."""
    name = b"Hostile\0"
    body = struct.pack("<BBihhB", 0xFF, flags, sender, len(name), len(text) + 1, len(to))
    body += name + text + b"\0" + b"".join(struct.pack("<i", t) for t in to)
    return struct.pack("<BBH", 3, 65, 4 + len(body)) + body


def unit_orders(units):
    """Orders, pick-ups and prayers for units the player does not own (units: "sid:type"
    or "sid:type:x:y" with a point the unit could walk to), sids outside the table and
    points that are no numbers."""
    out = []
    nan, inf = float("nan"), float("inf")
    known = []
    for u in units:
        fields = u.split(":")
        sid, ttype = int(fields[0]), int(fields[1])
        goal = (float(fields[2]), float(fields[3])) if len(fields) == 4 else (100.0, 100.0)
        known.append((sid, ttype, goal))
    for sid, _, (x, y) in known + [(s, 0, (100.0, 100.0)) for s in (0, 5, 5999, 14000, 32000, 65535)]:
        out += [fixed(64, "Hffi", sid, x, y, 0), fixed(64, "Hffi", sid, x, y, 1), fixed(109, "H", sid)]
    for sid, _, _ in known:
        out += [fixed(64, "Hffi", sid, nan, 10.0, 0), fixed(64, "Hffi", sid, inf, -inf, 0),
                fixed(64, "Hffi", sid, -1e30, 1e30, 0)]
        for target, ttype in [(t, tt) for t, tt, _ in known] + [(0, 0), (65535, 158)]:
            out.append(fixed(79, "HHB", sid, target, ttype))
    return out


def lay_trespasses():
    """Lay requests that name no piece, the game server's lay record, removal and
    process record in a player's mouth, and kill, scrap and carrier drops of squids the
    player does not own or with flags a player may not destroy with."""
    nan = float("nan")
    out = [fixed(62, "BffHBB8s", t, x, y, frame, rotation, 0, b"")
           for t, x, y, frame, rotation in [(10, 50.0, 50.0, 0, 0), (255, 50.0, 50.0, 0, 0), (82, 50.0, 50.0, 0, 3),
                                            (82, 50.0, 50.0, 0, 8), (82, nan, 50.0, 0, 0), (82, 50.0, 300.0, 0, 0),
                                            (82, -4.0, 50.0, 0, 0), (82, 50.0, 50.0, 4000, 0)]]
    record = fixed(63, "BffBBBBBdBH", 82, 50.0, 50.0, 0, 0, 1, 0, 0, 0.0, 1, 7000)
    out += [record, fixed(47, "ffBBB", 50.0, 50.0, 82, 0, 0), fixed(55, "iBiddB", 7000, 0xFF, 6000, 0.0, 10.0, 0),
            fixed(85, "i", 0), fixed(56, "iBidi", 7000, 0xFF, 6000, 0.0, 1),
            fixed(57, "iBiHHffidd", 7000, 0xFF, 6000, 6000, 0, 2.5, 0.5, 0, 1.0, 0.0)]
    for sid in (0, 5, 6000, 14001, 65535):
        out += [fixed(83, "H", sid), fixed(84, "HH", sid, 0), fixed(84, "HH", sid, 0x0011),
                fixed(84, "HH", sid, 0x0200), fixed(80, "HH", sid, 0)]
    return out


def trespasses(me, units=()):
    """Well-formed packets that a logged-in player may not say: about others, with ids
    outside 1..8, and the game server's own board packets with bad sids and types."""
    other = 2
    name = b"Owned\0"
    info = fixed(43, "30siiiIBBBHBBBB", b"*", 0x1FF, 1002, 0, 0, other, len(name), 0, 0, 0, 0, 0, 9) + name
    info = info[:2] + struct.pack("<H", len(info)) + info[4:]
    out = [info,
           fixed(61, "Bi", other, 0x1FF), fixed(61, "Bi", 9, 0x1FF), fixed(61, "Bi", 0, 0x1FF),
           fixed(111, "BB", other, 1), fixed(111, "BB", 0, 0), fixed(111, "BB", 200, 1),
           fixed(119, "BB", other, 1), fixed(120, "BB", 1, other), fixed(121, "BB", 1, other),
           fixed(120, "BB", me, 0), fixed(120, "BB", me, 9), fixed(120, "BB", me, me), fixed(121, "BB", me, 200),
           fixed(51, "HiiB3s", 6000, 5 << 16, 5 << 16, 0, b""),
           fixed(110, "i", -1), fixed(82, "B", 0)]
    for sid in (0, 5, 6000, 14000, 32000, 65535):
        out += [fixed(44, "HffhBBBhbBB", sid, 1.0, 1.0, 0, 82, 0, other, 5, 0, 0, 0),
                fixed(46, "HH", sid, 0x20), fixed(74, "HB", sid, 200), fixed(75, "H", sid),
                fixed(45, "HhHHHHBB", sid, 0, 200, 0, 0, sid, 0, 8),
                fixed(101, "HHBHH", sid, sid, 8, sid, sid),
                fixed(122, "HHB", sid, 0xFFFF, 0), fixed(98, "iH", 1, sid)]
    out += [fixed(47, "ffBBB", float("nan"), 1.0, 255, 0, 3), fixed(52, "ff", 1e30, -1e30)]
    # Money: in another's name, a refund, negative, beyond any cost, to no player.
    out += [fixed(108, "BBBi", 1, other, 0, 1000), fixed(108, "BBBi", other, me, 1, 1000),
            fixed(108, "BBBi", 1, me, 0, -1000), fixed(108, "BBBi", 1, me, 0, 0x7FFFFFFF),
            fixed(108, "BBBi", 0, me, 0, 1000), fixed(108, "BBBi", 9, me, 0, 1000),
            fixed(108, "BBBi", 200, me, 0, 1000), fixed(108, "BBBi", 1, me, 7, 1000)]
    # Chat: in another's name, a server notice of a player's, and one honest line whose
    # addressees repeat, are nobody or are its sender, with every directive in its text.
    mine = 1000 + me
    out += [chat(1002, b"Forged> hi", [1002]), chat(mine, b"Notice", [1002], 0x81),
            chat(0, b"Server> notice", [1002], 0x81),
            chat(mine, b"Hostile> ~[Wsiren.wav]~[T3]x~[T0]~1~r.quit\a", [1002, 1002, 0, -1, 999999, mine])]
    return (out + lay_trespasses() + bomb_lies() + fence_lies() + workshop_lies() + ascension_lies() + reward_lies() +
            unit_orders(units))


def counted(head, *sids):
    """A packet of the fixed part head followed by 16-bit sids, its length set."""
    p = head + b"".join(struct.pack("<H", x) for x in sids)
    return p[:2] + struct.pack("<H", len(p)) + p[4:]


def bomb_lies():
    """Bomb records that only the game server may send, and with counts that lie: armed
    bombs that are none, hit lists past their length, negative or above 100 and naming
    sids outside the table, timer records for used forms, of no mode, of too many sids,
    and meltdowns that lie the same ways."""
    out = []
    for sid in (0, 5, 6000, 14000, 65535):
        out += [fixed(92, "H", sid), counted(fixed(95, "Hi", sid, 1), 6001), counted(fixed(95, "Hi", sid, 1), 65535)]
    out += [counted(fixed(95, "Hi", 6000, 50), 6001), counted(fixed(95, "Hi", 6000, -1), 6001),
            counted(fixed(95, "Hi", 6000, 101), *([6001] * 101)), counted(fixed(95, "Hi", 6000, 2), 6001)]
    for form, mode, count, deadline in [(6000, 1, 1, 1.0), (0, 1, 1, 1.0), (7000, 7, 1, 1.0), (7000, 2, 101, 1.0),
                                        (7000, 1, 1, float("nan")), (7000, 1, 5, 1.0)]:
        out.append(counted(fixed(125, "HHdHi", form, 0, deadline, count, mode), *([6001] * min(count, 101))))
    out[-1] = out[-1][:-2]  # five sids announced, four sent
    out[-1] = out[-1][:2] + struct.pack("<H", len(out[-1])) + out[-1][4:]
    # Meltdowns: counts past the length, negative and above 100, sids outside the table,
    # points off the board and a radius no blast has.
    for x, radius, count, sids in [(50.0, 4, 3, [6001]), (50.0, 4, -1, [6001]), (50.0, 4, 101, [6001] * 101),
                                   (50.0, 4, 1, [65535]), (float("nan"), 4, 1, [6001]), (1e9, 4, 1, [6001]),
                                   (50.0, 200, 1, [6001])]:
        out.append(counted(fixed(117, "ffBBHi", x, 50.0, radius, 1, 6000, count), *sids))
    return out


def fence_lies():
    """Rain wall records, which only the game server may send: of victims and fences
    that are none or outside the table, and a direction that is neither east nor south."""
    out = []
    for sid in (0, 5, 6000, 14000, 65535):
        out += [fixed(97, "HHHB", sid, 6000, 6001, 1), fixed(97, "HHHB", 6000, sid, sid, 0)]
    return out + [fixed(97, "HHHB", 6000, 6001, 6002, 9)]


def workshop_lies():
    """Upgrade and research requests for squids that are no workshops or outside the
    table, of kinds that are none, types that are no pieces and times that are no
    numbers."""
    out = []
    for sid in (0, 5, 6000, 14000, 32000, 65535):
        out += [fixed(88, "HBBd", sid, 0, 1, 0.0), fixed(88, "HBBd", sid, 140, 0, 0.0),
                fixed(88, "HBBd", sid, 0, 7, 0.0), fixed(88, "HBBd", sid, 255, 0, float("nan")),
                fixed(88, "HBBd", sid, 0, 1, float("inf"))]
    return out


def ascension_lies():
    """Ascensions of squids that are no temples or outside the table, removals in a
    player's mouth, remove flags that are none and islands that are none."""
    out = []
    for sid in (0, 5, 6000, 14000, 32000, 65535):
        out += [fixed(81, "BHB", 0, sid, 0), fixed(81, "BHB", 0, sid, 1), fixed(81, "BHB", 200, sid, 7)]
    return out


def reward_lies():
    """Reward orders for squids that are no daises of the sender or outside the table,
    of types that are none."""
    out = []
    for sid in (0, 5, 6000, 14000, 32000, 65535):
        out += [fixed(107, "Hi", sid, t) for t in (0, -1, 255, 0x7FFFFFFF, -0x80000000)]
    return out


def battle(port, types, sub_id, image_path, units=()):
    image = open(image_path, "rb").read()
    name = b"Hostile~r{local.1}\0"
    login = struct.pack("<BBH4siBi", 1, 39, 0, b"\0" * 4, sub_id, len(name), len(image)) + name + image
    login = login[:2] + struct.pack("<H", len(login)) + login[4:]
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.sendall(login)
    if not wait_for_reply(s):
        return 1
    ended = threading.Event()
    s.settimeout(None)
    threading.Thread(target=drain, args=(s, ended), daemon=True).start()
    speak(s, types, FROM_CLIENT)
    me = sub_id - 1000  # the host of the tests gives subscriber 100n slot n
    for p in trespasses(me, units):
        s.sendall(p)
    # A reconnect in another player's name: refused, and this connection closed by the
    # server once it has read everything before it.
    s.sendall(fixed(99, "i", 1002))
    closed = ended.wait(30)
    s.close()
    return 0 if closed else 2


def lies():
    """Well-formed game server packets with ids, counts and texts out of range."""
    out = []
    for pid in (0, 9, 200, -1):
        out.append(fixed(41, "i6s8si4si", pid, b"\x11" * 6, b"\0" * 8, 7, b"\0" * 4, 5))
        out.append(fixed(42, "iii", pid, 0, 0))
    out.append(fixed(42, "iii", 2, 0, 6) + b"NOFORT")
    out[-1] = out[-1][:2] + struct.pack("<H", len(out[-1])) + out[-1][4:]
    entry = struct.pack("<Bii32s30s", 0, 1, 1001, b"x" * 31, b"1.2.3.4")
    clients = fixed(26, "6siB", b"\0" * 6, 1, 9) + entry * 9
    out.append(clients[:2] + struct.pack("<H", len(clients)) + clients[4:])
    options = fixed(103, "BH", 0, 40) + bytes(range(40))
    out.append(options[:2] + struct.pack("<H", len(options)) + options[4:])
    text = b"$Random\0"
    arch = fixed(114, "BBi", 0, 200, len(text)) + text
    arch = arch[:2] + struct.pack("<H", len(arch)) + arch[4:]
    out += [arch, arch]
    out += [fixed(100, "B", 0), fixed(110, "i", -1), fixed(40, "HHBBd", 9, 99, 0, 1, -1e300)]
    # Path records (the stream refuses the first two by their counts): a negative node
    # count, more nodes than bytes, a form outside the game server's sids, a unit that is
    # no walker, a place index past the places; prayers of squids that are no priests.
    def path(form, unit, count, nodes, place_index=0):
        p = fixed(48, "HH3sHhBBiHB", form, unit, b"\xff" * 3, 0, count, 10, 10, 800, 0, place_index) + nodes
        return p[:2] + struct.pack("<H", len(p)) + p[4:]
    out += [path(6000, 6001, -1, b""), path(6000, 6001, 10, b"\x0a\x0a"), path(0, 6001, 1, b"\x0a"),
            path(6000, 5, 1, b"\x0a"), path(6000, 6001, 1, b"\x0a", 5),
            fixed(109, "H", 6000), fixed(109, "H", 0), fixed(109, "H", 65535)]
    # Process records of guns and their animations: a form in the client sids, a create
    # record for a squid that is none, a length its flag bits do not name, an update of
    # a form this peer never had, and animations of a squid that is no gun.
    def record(ptype, form, flags, body):
        return struct.pack("<BBHiB", 1, ptype, 9 + len(body), form, flags) + body
    gun = struct.pack("<idHii", 6000, 2.5, 6001, 3, 1)
    anim = struct.pack("<iHHd", 6000, 6100, 6001, 1.0)
    out += [record(58, 3, 0xFF, gun), record(58, 7000, 0xFF, struct.pack("<i", 65535) + gun[4:]),
            record(58, 7001, 0x07, gun), record(58, 7002, 0x04, struct.pack("<H", 6001)),
            record(59, 7003, 0xFF, anim), record(60, 7004, 0xFF, anim)]
    # Lay records naming no player or no piece, with client sids and twenty sids;
    # removals of pieces that are none; construction records like the gun's.
    def lay(ptype, owner, sids, x=50.0):
        p = fixed(63, "BffBBBBBdB", ptype, x, 50.0, 0, 0, owner, 0, 0, 0.0, len(sids))
        p += b"".join(struct.pack("<H", sid) for sid in sids)
        return p[:2] + struct.pack("<H", len(p)) + p[4:]
    out += [lay(82, 0, [7000]), lay(82, 9, [7000]), lay(82, 2, [300]), lay(82, 2, list(range(7000, 7020))),
            lay(82, 2, []), lay(10, 2, [7000]), lay(255, 2, [7000]), lay(82, 2, [7000], float("nan")),
            fixed(47, "ffBBB", 50.0, 50.0, 10, 0, 0), fixed(47, "ffBBB", 50.0, 50.0, 82, 0, 5),
            fixed(47, "ffBBB", 1e30, 50.0, 82, 0, 0)]
    build = struct.pack("<iddB", 6000, 0.0, 10.0, 0)
    out += [record(55, 3, 0xFF, build), record(55, 7005, 0xFF, struct.pack("<i", 65535) + build[4:]),
            record(55, 7006, 0x07, build), record(55, 7007, 0x04, struct.pack("<d", 10.0))]
    # Dais records the same way: a client form, a squid past the table, bits of fields it
    # lacks, an update of a form this peer never had.
    dais = struct.pack("<id", 6000, 1.0)
    out += [record(106, 3, 0xFF, dais), record(106, 7008, 0xFF, struct.pack("<id", 65535, 1.0)),
            record(106, 7009, 0x07, dais), record(106, 7010, 0x02, struct.pack("<d", 1.0))]
    # Aviary and flyer records: attached to no squid, to a sid past the table, cut
    # short, for a form outside the game server's sids, and an update of no process.
    for attach in (0, 65535):
        out += [fixed(57, "iBiHHffidd", 7031, 0xFF, attach, 6000, 0, 2.5, 0.5, 0, 1.0, 0.0),
                fixed(56, "iBidi", 7032, 0xFF, attach, 0.0, 1), fixed(115, "iBidi", 7033, 0xFF, attach, 0.0, 1),
                fixed(116, "iBididdi", 7034, 0xFF, attach, 0.0, 1, 0.0, 0.0, 0)]
    out += [fixed(57, "iBiHHffid", 7031, 0xFF, 6000, 6000, 0, 2.5, 0.5, 0, 1.0), fixed(57, "iBH", 5, 0x04, 0),
            fixed(116, "iBi", 7034, 0x04, 1)]
    return out + bomb_lies() + fence_lies() + workshop_lies() + ascension_lies()


def serve(port, types):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    listener.settimeout(30)
    # The test starts its player once this line is out.
    print("listening", flush=True)
    s, _ = listener.accept()
    s.settimeout(10)
    got = b""
    while len(got) < 4 or len(got) < struct.unpack_from("<H", got, 2)[0]:
        chunk = s.recv(65536)
        if not chunk:
            return 1
        got += chunk
    ended = threading.Event()
    s.settimeout(None)
    threading.Thread(target=drain, args=(s, ended), daemon=True).start()
    speak(s, types, FROM_GAME_SERVER)
    for p in lies():
        s.sendall(p)
    time.sleep(1.0)
    s.close()
    listener.close()
    return 0


def main():
    port, types = int(sys.argv[1]), read_catalogue(sys.argv[2])
    if len(sys.argv) > 3 and sys.argv[3] == "battle":
        return battle(port, types, int(sys.argv[4]), sys.argv[5], sys.argv[6:])
    if len(sys.argv) > 3 and sys.argv[3] == "server":
        return serve(port, types)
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
