/// @file Laying pieces on the game server: the lay request checked field by field, the
/// placement test with its tolerance of the requester's provisional copy, the lay with
/// server sids and its record, the refund of a refused lay, and the units stepping out
/// of a new piece's footprint.
#include "pieces/lay.h"

#include "core/UserInput.h"
#include "core/mxassert.h"
#include "core/recorder.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "net/serverboard.h"
#include "pieces/deck.h"
#include "pieces/money.h"
#include "units/pathprocess.h"
#include "world/CanonDecoder.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/islandTile.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

/// Refusals of one player in a row after which each further one is traced loudly: a
/// client that keeps asking for lays it cannot make is trying to be refunded.
constexpr int SUSPICIOUS_REFUSALS = 10;
int refusalsInARow[MAX_PLAYERS] = {};

/// The requesting connection's player: a logged-in player of a battle, or in fort mode
/// the local player over the loopback.
bool fromLayingPlayer(int transceiverId, const char* name)
{
    if (server && inFortMode && transceiverId == myPlayerId())
        return true;
    return fromPlayerOnServer(transceiverId, name);
}

/// Every abstract squid under the cell's footprint (noIsland cells aside) is the
/// requester's provisional copy of this very cell.
bool onlyOwnCopiesUnder(const CanonDecoder& cell, int player)
{
    const RiftType& type = *getType(cell.getType());
    BoardRect r = type.getFootRect(cell.getPoint(), 0);
    BoardCoord a = r.first(), b = r.second();
    a.roundDown();
    b.roundUp();
    SquidFinder f;
    for (int ok = f.init(int(a.x), int(a.y), int(b.x), int(b.y)); ok; ok = f.next())
    {
        MainSquid* m = getMainSquid(f.current);
        if (!m || !m->isAbstract() || m->getType() == noIslandType)
            continue;
        const bool copy = m->getOwner() == player && m->getType() == cell.getType() && m->x == cell.getPoint().x &&
                          m->y == cell.getPoint().y;
        if (!copy)
            return false;
    }
    return true;
}

/// Whether an island-making piece at (x, y) brings its island: no tile under it is
/// island yet, or the island there is itself still provisional.
bool needsOwnIsland(const RiftType& type, float x, float y)
{
    const int tx = int(x + 0.9999f), ty = int(y + 0.9999f);
    MainSquid* under = tx >= 0 && tx <= 255 && ty >= 0 && ty <= 255 ? getMainSquid(getGridSid(tx, ty)) : nullptr;
    // testSpotBits answers 1 when no tile of the rectangle has the bit.
    return type.getFootRect(BoardCoord{x, y}, 0).testSpotBits(gISLAND) || (under && under->isAbstract());
}

/// Every refusal of a lay says why, for whoever follows a piece that never came.
constexpr int LAY_TRACE_LEVEL = 30;
int refuseLay(int typeNum, float x, float y, int player, const char* why)
{
    trace(LAY_TRACE_LEVEL, "lay of %s at %g, %g for player %d refused: %s\n", getType(typeNum)->name.c_str(),
          double(x), double(y), player, why);
    return 0;
}

/// Whether the pointer lays pieces of the type through a lay request: the pieces of a
/// group, bombs, bridge pieces, the sites a priest builds (temples, workshops, outposts,
/// the dais), nuggets and geysers. A request for any other type was never paid for.
bool isPlayerLaidType(int typeNum)
{
    const RiftType& t = *getType(typeNum);
    return t.group != NO_GROUP || (t.genus & (gBOMB | gBRIDGE | gDAIS | gFACTORY | gVORTEX)) ||
           typeNum == nuggetType || typeNum == geyserType;
}

bool walkable(int x, int y)
{
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return false;
    const uint8_t spot = Spot::get(x, y);
    return (spot & (gISLAND | gBRIDGE)) && !(spot & gDROP_BLOCKING);
}

/// A free tile beside a footprint at (x, y) for a unit, or false.
bool freeTileBeside(const MainSquid& unit, float x, float y, int footX, int footY, int& tx, int& ty)
{
    if (unit.getGenus() & gPRIEST)
    {
        tx = (1 - footX) / 2 + int(x);
        ty = int(y + 1.0f);
        if (walkable(tx, ty))
            return true;
    }
    for (int row = int(y) + 1; row <= int(y) + 2; ++row)
        for (int column = int(x); column >= int(x) - footX; --column)
            if (walkable(column, row))
            {
                tx = column;
                ty = row;
                return true;
            }
    for (int column = int(x) + 1; column <= int(x) + 2; ++column)
        for (int row = int(y); row >= int(y) - footY; --row)
            if (walkable(column, row))
            {
                tx = column;
                ty = row;
                return true;
            }
    return false;
}

} // namespace

bool isLayablePiece(int typeNum, int frame, int rotation, float x, float y)
{
    if (typeNum < firstObjectType || typeNum >= numTypes || rotation < 0 || rotation > 6 || (rotation & 1))
        return false;
    if (!std::isfinite(x) || !std::isfinite(y) || x <= 0.0f || x >= 256.0f || y <= 0.0f || y >= 256.0f)
        return false;
    int canons = 0;
    if (getCanonTable(typeNum, &canons))
        return frame >= 0 && frame < canons;
    // The lay record carries the frame in a byte.
    const RiftType& type = *getType(typeNum);
    return frame >= 0 && frame < (type.numFrames > 0 ? std::min(type.numFrames, 256) : 1);
}

void refundCost(int typeNum, int playerId)
{
    const float cost = getTypeCost(typeNum);
    const int amount = std::isfinite(cost) && cost < float(MAX_MONEY_TRANSFER) ? int(cost) : 0;
    if (amount < 1 || !isBattlePlayerId(playerId))
        return;
    // The game server's own player shares this process: no packet reaches it from here.
    if (isLocalServerPlayer(playerId))
    {
        addMoney(float(amount));
        return;
    }
    uint8_t buffer[MxPacket108::FIXED_SIZE];
    MxPacket108 p(buffer, sizeof buffer);
    p.recipient(static_cast<uint8_t>(playerId));
    p.sender(static_cast<uint8_t>(playerId));
    p.kind(MONEY_REFUND);
    p.amount(amount);
    sendToTransceiver(playerId, p.packet());
}

void handleLayRequest(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!fromLayingPlayer(transceiverId, "MxLayPieceRequest"))
        return;
    MxLayPieceRequest r(packet);
    const int typeNum = r.typeNum(), frame = r.frame(), rotation = r.rotation();
    const float x = r.x(), y = r.y();
    // A request naming no piece was never paid for: it is dropped without a refund.
    if (!isLayablePiece(typeNum, frame, rotation, x, y) || !isPlayerLaidType(typeNum))
    {
        refusePacket(transceiverId, "MxLayPieceRequest", "no piece a player lays");
        return;
    }
    const int player = transceiverId;
    if (tryLayPiece(typeNum, x, y, player, frame, rotation, 0, 0.0, r.value()))
    {
        refusalsInARow[player] = 0;
        return;
    }
    if (++refusalsInARow[player] >= SUSPICIOUS_REFUSALS)
        trace(9, "player %d: %d lays refused in a row (the last of type %d at %g, %g), each refunded\n", player,
              refusalsInARow[player], typeNum, double(x), double(y));
    refundCost(typeNum, player);
    if (isLocalServerPlayer(player))
    {
        removeProvisionalPiece(typeNum, frame, rotation, x, y);
        return;
    }
    uint8_t buffer[MxKillInRects::FIXED_SIZE];
    MxKillInRects k(buffer, sizeof buffer);
    k.x(x);
    k.y(y);
    k.typeNum(static_cast<uint8_t>(typeNum));
    k.frame(static_cast<uint8_t>(frame));
    k.rotation(static_cast<uint8_t>(rotation));
    sendToTransceiver(player, k.packet());
}

int tryLayPiece(int typeNum, float x, float y, int playerId, int frame, int rotation, int flags,
                double deliveryTime, int value)
{
    if (!isLayablePiece(typeNum, frame, rotation, x, y))
        return 0;
    const int player = inFortMode ? myPlayerId() : playerId;
    const RiftType& type = *getType(typeNum);
    if (!type.checkPlacement(frame, x, y, rotation, player, 0))
        return refuseLay(typeNum, x, y, player, "the place does not take it");
    for (CanonDecoder cell = pieceDecoder(typeNum, frame, rotation, x, y); cell.isValid(); cell.next())
        if (!onlyOwnCopiesUnder(cell, player))
            return refuseLay(typeNum, x, y, player, "another piece is being laid there");
    if (type.genus & PUSHING_GENUS)
        moveUnitsOutOfFootprint(x, y, typeNum);
    // A refused piece takes back only the island cells laid for it here: cells of the
    // player's that stood there before (another island's, a provisional drop's) stay.
    bool ownIslandLaid = false;
    if ((type.typeFlags & TYPE_FLAG_CREATES_ISLAND) && needsOwnIsland(type, x, y))
    {
        const RiftType& island = *getType(islandType);
        ownIslandLaid = layPiece(noIslandType, x + 1.0f - float(island.footX), y + 1.0f - float(island.footY), player,
                                 0, 0, 0, 0.0, 0);
    }
    if (layPiece(typeNum, x, y, player, frame, rotation, flags, deliveryTime, value))
        return 1;
    if (ownIslandLaid)
        dropIsland(x, y, pfQUIET_DROP, player);
    return 0;
}

int layPiece(int typeNum, float x, float y, int owner, int frame, int rotation, int flags, double deliveryTime,
             int value)
{
    // The island block under a geyser in the sky is the one piece that nobody owns.
    const bool neutralBlock = owner == 0 && typeNum == noIslandType;
    if (!isLayablePiece(typeNum, frame, rotation, x, y) || !(isBattlePlayerId(owner) || neutralBlock))
        return 0;
    const RiftType& type = *getType(typeNum);
    if ((type.typeFlags & TYPE_FLAG_MOBILE_PIECE) && !(flags & LAY_FINISHED) && !fullDeck &&
        findPlayerSquidOnIsland(owner, typeNum, x, y) == 0)
        return refuseLay(typeNum, x, y, owner, "no workshop of the owner on that ground delivers it");

    uint8_t buffer[MxLayPiece::FIXED_SIZE + 2 * MAX_SIDS] = {};
    MxLayPiece record(buffer, sizeof buffer);
    int count = 0;
    uint16_t sids[MAX_SIDS] = {};
    for (CanonDecoder cell = pieceDecoder(typeNum, frame, rotation, x, y); cell.isValid(); cell.next())
    {
        if (!MX_ASSERT_TEXT(count < MAX_SIDS - 1, "sidCount < MAX_SIDS"))
            break;
        Squid* s = createSquid(cell.getType(), allocSERVER);
        if (!s)
            break;
        sids[count++] = static_cast<uint16_t>(s->getSid());
    }
    record.typeNum(static_cast<uint8_t>(typeNum));
    record.x(x);
    record.y(y);
    record.frame(static_cast<uint8_t>(frame));
    record.rotation(static_cast<uint8_t>(rotation));
    record.owner(static_cast<uint8_t>(owner));
    record.flags(static_cast<uint8_t>(flags));
    record.value(static_cast<uint8_t>(value));
    record.deliveryTime(deliveryTime);
    record.sidsResize(count);
    for (int i = 0; i < count; ++i)
        record.sids(i, sids[i]);
    trace(LAY_TRACE_LEVEL, "laid %s at %g, %g for player %d, first sid %d\n", type.name.c_str(), double(x),
          double(y), owner, count > 0 ? sids[0] : 0);
    broadcastToPlayers(record.packet());
    applyLayRecord(GAME_SERVER_ID, nullptr, record.packet());
    if (count > 0 && Recorder::dueLay())
        Recorder::played(sids[0]);
    return 1;
}

void moveUnitsOutOfFootprint(float x, float y, int typeNum)
{
    const RiftType& type = *getType(typeNum);
    BoardRect r = type.getFootRect(BoardCoord{x, y}, 0);
    if (r.width() >= 3.0f)
        r = BoardRect(r.x0 + 1.0f, r.y0 + 1.0f, r.x1 - 1.0f, r.y1 - 1.0f);
    if (!(r.x1 >= 0.0f && r.y1 >= 0.0f))
        return;
    SquidFinder f;
    std::vector<int> units;
    for (int ok = f.init(int(r.x0), int(r.y0), int(r.x1), int(r.y1)); ok; ok = f.next())
        if (getSquid(f.current)->getGenus() & (gPRIEST | gWALKER))
            units.push_back(f.current);
    for (int sid : units)
    {
        MainSquid* unit = getMainSquid(sid);
        int tx = 0, ty = 0;
        if (!unit || !freeTileBeside(*unit, x, y, type.footX, type.footY, tx, ty))
            continue;
        if (const int path = findPathProcess(sid))
            getSquid(path)->destroySquid(0);
        unit->depop(0);
        unit->popTo(float(tx), float(ty), 0);
    }
}
