/// @file The path record (packet 48): one packet per walk, written by the game server
/// and replayed from its times on every client.
#include "units/pathprocess.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "units/carrier.h"
#include "world/MainSquid.h"
#include "world/squidTable.h"

#include <cstdlib>

namespace
{

// Octants run clockwise: 0 steps toward smaller y, 2 toward larger x, 3 is (1, 1). Even octants
// are straight and odd ones diagonal, and encodePathNodes relies on that parity.
constexpr int STEP_X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int STEP_Y[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr uint32_t FLYING_GENUS = gFLYER | gBALLOON;

// The range is tested before getType, so a number outside the table is refused and not looked up.
// The named cases must match those of getPathProcessType.
bool isWalkerType(int typeNum)
{
    switch (typeNum)
    {
    case teleportEffectType:
    case manaboltType:
    case windWalkerType:
    case rainWalkerType:
    case bulfType:
    case dudeType:
    case priestType:
    case sunWalkerType:
        return true;
    default:
        return typeNum >= firstObjectType && typeNum < numTypes && (getType(typeNum)->genus & gBALLOON);
    }
}

int tileOf(float v)
{
    return static_cast<int>(v);
}

} // namespace

// Answers the number of bytes written, or -1 when they exceed capacity. A byte holds the run in
// its upper bits and the octant in the lower three: 3 tiles in octant 2 give (3 << 3) | 2 = 26.
int encodePathNodes(const Path& path, uint8_t* out, int capacity)
{
    int n = 0;
    for (int i = 1; i < path.nVert; ++i)
    {
        const int px = tileOf(path.vertices[i - 1][0]), py = tileOf(path.vertices[i - 1][1]);
        const int cx = tileOf(path.vertices[i][0]), cy = tileOf(path.vertices[i][1]);
        // A turn is two vertices on one tile. It needs no byte, because the decoder puts it back
        // wherever the octant changes.
        if (px == cx && py == cy)
            continue;
        const int d = path.headings[i] & 7;
        const int dx = std::abs(cx - px), dy = std::abs(cy - py);
        // A diagonal step changes x and y together, so dx alone counts the tiles: (4,4) to (7,7)
        // is 3, not 6. On a straight leg one difference is 0. Longer runs are split into several
        // bytes of one octant, which decode without a turn between them.
        for (int left = (d & 1) ? dx : dx + dy; left > 0; left -= MAX_NODE_RUN)
        {
            if (n >= capacity)
                return -1;
            const int run = left < MAX_NODE_RUN ? left : MAX_NODE_RUN;
            out[n++] = static_cast<uint8_t>((run << 3) | d);
            trace(99, "n[%d] %d | %d\n", n - 1, run, d);
        }
    }
    return n;
}

// Rebuilds the start, two vertices per turn and the end. From (10,10), bytes 26 and 20 mean 3
// tiles in octant 2, then 2 in octant 4: the vertices are (10,10), (13,10) twice and (13,12).
// False means too many vertices or a point off the board, with the path left partly filled.
bool decodePathNodes(Path& path, int x, int y, const uint8_t* nodes, int count, int maxVertices)
{
    path.nVert = 0;
    auto add = [&](int d) {
        // Testing the vertices is enough: a straight run between two points on the board stays on
        // it.
        if (path.nVert >= maxVertices || x < 0 || y < 0 || x > 255 || y > 255)
            return false;
        return path.append(static_cast<float>(x), static_cast<float>(y), d);
    };
    int dir = count > 0 ? nodes[0] & 7 : 0;
    if (!add(dir))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int d = nodes[i] & 7;
        if (d != dir)
        {
            // The turn is timed at its point: once with the old heading, once with the new.
            if (!add(dir) || !add(d))
                return false;
            dir = d;
        }
        x += (nodes[i] >> 3) * STEP_X[d];
        y += (nodes[i] >> 3) * STEP_Y[d];
    }
    return add(dir);
}

// Rounds toward zero to eighths of a second: 12.3 becomes 98. The cast through unsigned keeps the
// low 32 bits when the count is larger, and pathRecordStart restores the rest from the clock.
int32_t pathRecordTime(double t)
{
    const auto eighths = static_cast<int64_t>(t * 8.0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(eighths)));
}

// With now at 100.0 (800 eighths) a field of 792 is 8 behind, so the start is 99.0. This holds
// while the true start lies within 2^31 eighths of now.
double pathRecordStart(int32_t eighths, double now)
{
    // The signed distance of the field from now's eighths, modulo 2^32.
    const auto nowEighths = static_cast<int64_t>(now * 8.0);
    const auto distance = static_cast<int32_t>(static_cast<uint32_t>(eighths) - static_cast<uint32_t>(nowEighths));
    return static_cast<double>(nowEighths + distance) / 8.0;
}

int PathProcess::writeData(uint8_t* buffer, int capacity, int moving, int arg)
{
    MxPathUpdate out(buffer, capacity);
    if (!out.packet() || path.nVert < 1)
        return 0;
    const MainSquid* w = walker();
    out.formSid(static_cast<uint16_t>(formSid));
    out.unitSid(static_cast<uint16_t>(attachToSid));
    out.buildSiteSid(static_cast<uint16_t>(buildSite));
    out.x(static_cast<uint8_t>(tileOf(path.vertices[0][0])));
    out.y(static_cast<uint8_t>(tileOf(path.vertices[0][1])));
    // Only the first time travels. The receiver works out the others in beginTimes from the unit
    // type's speeds.
    out.firstTime(pathRecordTime(path.times[0]));
    out.placeSid(static_cast<uint16_t>(placeSid));
    out.placeIndex(static_cast<uint8_t>(placeIndex));
    for (int i = 0; i < path.nVert; ++i)
        trace(99, "[%d] (%d,%d) , %d\n", i, tileOf(path.vertices[i][0]), tileOf(path.vertices[i][1]), path.headings[i]);
    uint8_t nodes[MAX_PATH_RECORD_NODES];
    int count = 0;
    if (w && (w->getGenus() & FLYING_GENUS))
    {
        // A flight leg may have any slope, which an octant and a run cannot express, so its
        // vertices go out as tile pairs. Vertex 0 is already in x and y. The loop stops before
        // half a pair could be written, since the receiver drops an odd count.
        for (int i = 1; i < path.nVert && count + 2 <= MAX_PATH_RECORD_NODES; ++i)
        {
            nodes[count++] = static_cast<uint8_t>(tileOf(path.vertices[i][0]));
            nodes[count++] = static_cast<uint8_t>(tileOf(path.vertices[i][1]));
        }
    }
    else
        count = encodePathNodes(path, nodes, MAX_PATH_RECORD_NODES);
    if (count < 0 || !out.stepsPut(nodes, count))
    {
        trace(9, "path record of unit %d does not fit: not sent\n", attachToSid);
        return 0;
    }
    return out.length();
}

void handlePathUpdatePacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    // Only the game server walks units; what it is sent would drive any unit there.
    if (boss || transceiverId != GAME_SERVER_ID)
    {
        trace(19, "path record from connection %d dropped\n", transceiverId);
        return;
    }
    if (!packet || packet->length() < MxPathUpdate::FIXED_SIZE)
    {
        trace(19, "path record: bad length, dropped\n");
        return;
    }
    MxPathUpdate in(packet);
    const int nodeCount = in.nodeCount();
    // The count comes from the packet, so it is held against the bytes that follow the fixed part
    // before the nodes are read.
    if (nodeCount < 0 || nodeCount > in.length() - MxPathUpdate::FIXED_SIZE)
    {
        trace(19, "path record: %d nodes in %d bytes, dropped\n", nodeCount, in.length());
        return;
    }
    const int formSid = in.formSid(), unitSid = in.unitSid();
    // The range is tested first, so getSquid is asked about server sids only. The form must be
    // free here because the new process takes this very sid.
    if (!isServerSid(formSid) || !getSquid(formSid)->isFree())
    {
        const char* what = isServerSid(formSid) ? getSquid(formSid)->getTypeName() : "sid outside the server's";
        trace(19, "Receiving an invalid update for a path process. Client thinks the form is a %s.\n", what);
        return;
    }
    // The game server walks only its own units: a sid of this peer's range names one of
    // its own squids (a dweller, an effect) that the server never saw.
    MainSquid* w = isServerSid(unitSid) ? getSquid(unitSid)->asMainSquid() : nullptr;
    if (!w || w->isFree() || w->isDead() || !isWalkerType(w->getType()))
    {
        trace(19, "path record for sid %d, which does not walk: dropped\n", unitSid);
        return;
    }
    if (in.placeIndex() > MAX_PLACE_INDEX)
    {
        trace(19, "path record: place index %d, dropped\n", in.placeIndex());
        return;
    }
    const bool flying = w->getGenus() & FLYING_GENUS;
    if (flying && (nodeCount & 1))
    {
        trace(19, "path record: odd flight of %d nodes, dropped\n", nodeCount);
        return;
    }

    const int processType = getPathProcessType(w->getType());
    ProcessFactory factory = processType ? getType(processType)->processFactory : nullptr;
    auto* p = factory ? dynamic_cast<PathProcess*>(factory(unitSid, 0)) : nullptr;
    if (!MX_ASSERT(p != nullptr))
        return;
    const uint8_t* nodes = in.stepsData();
    bool ok = true;
    if (flying)
    {
        // The flight's start comes from the fixed part and the nodes add the later vertices, all
        // with heading 0.
        ok = p->path.append(in.x(), in.y(), 0);
        for (int i = 0; ok && i + 1 < nodeCount; i += 2)
            ok = p->path.nVert < MAX_WALK_VERTICES && p->path.append(nodes[i], nodes[i + 1], 0);
    }
    else
        ok = decodePathNodes(p->path, in.x(), in.y(), nodes, nodeCount, MAX_WALK_VERTICES);
    if (!ok)
    {
        trace(19, "path record of unit %d: more than %d vertices or off the board, dropped\n", unitSid,
              MAX_WALK_VERTICES);
        delete p;
        return;
    }
    // The game server's walk began at the unit's exact position on its first tile.
    const BoardCoord tile = BoardCoord(w->getPos()).roundDown();
    for (int i = 0; i < p->path.nVert && BoardCoord(p->path.vertices[i][0], p->path.vertices[i][1]) == tile; ++i)
    {
        p->path.vertices[i][0] = w->x;
        p->path.vertices[i][1] = w->y;
    }
    p->buildSite = in.buildSiteSid();
    p->placeSid = in.placeSid();
    p->placeIndex = in.placeIndex();
    // The times come after the vertices are moved, because they are worked out from the path.
    // Until attach the process belongs to this function, so each failure before it deletes the
    // process.
    if (!p->beginTimes(w->getRiftType(), pathRecordStart(in.firstTime(), frameGameTime)))
    {
        delete p;
        return;
    }
    // groundStep does nothing while its unit falls, so a fall still running here would hold up the
    // walk.
    stopFalling(unitSid);
    if (!p->attach(unitSid, formSid, 0))
        return;
    if (!w->isVoid())
        w->depop(pfDONT_TRANSMIT);
    w->popTo(p->path.vertices[0][0], p->path.vertices[0][1], pfDONT_TRANSMIT);
}
