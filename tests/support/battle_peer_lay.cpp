/// @file The battle peer's laying commands: a player's drop of a piece at a spot its
/// own placement test finds, the counts of a type's provisional and server squids, and
/// on the game server a construction handed to a process whose form has a server sid,
/// so that its record reaches the players and every later one.
///
///   lay TYPE island|PLAYER      drops a TYPE at the first spot of the player's island
///                               or of PLAYER's island and charges its cost as the
///                               pointer does: "DROPPED x y n" with n the provisional
///                               squids it made
///   pieces TYPE                 "PIECES TYPE client C server S abstract A"
///   outpost PLAYER              (game server) a built outpost of PLAYER on its island,
///                               delivering the island's type (which joins the island's
///                               pieces to the player) and sun cannons: "OUTPOST sid"
///   workshop PLAYER TYPE        (game server) a built workshop of the type there:
///                               "WORKSHOP sid"
///   replicate TYPE              (game server) "REPLICATED form piece"
///   processes                   "PROCESSES form:piece ..." of the server-sid forms
#include "battle_peer.h"

#include "core/clock.h"
#include "core/state.h"
#include "net/Player.h"
#include "net/mxtrans.h"
#include "net/packetSource.h"
#include "pieces/construction.h"
#include "pieces/lay.h"
#include "pieces/money.h"
#include "pieces/processRecords.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidFinder.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/islandList.h"
#include "world/graph.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

/// A replicated construction's build time: longer than any test runs.
constexpr double REPLICATED_BUILD_SECONDS = 600.0;

bool live(const Squid& s)
{
    return !s.isFree() && !s.isDead() && !s.isVoid();
}

int clientSquids()
{
    int n = 0;
    for (int sid = 1; sid < FIRST_SERVER_SID; ++sid)
        n += live(*getSquid(sid)) && getSquid(sid)->isAbstract();
    return n;
}

bool onIsland(float x, float y)
{
    return Spot::get(int(x + 0.9999f), int(y + 0.9999f)) & gISLAND;
}

/// The first whole point of an island where player may lay the type, clear of pieces
/// under construction too; for a unit piece the first on ground where a squid of the
/// player delivers it, when there is one (the archipelago's isles may come first).
bool findSpot(int typeNum, int player, float& x, float& y)
{
    const RiftType& type = *getType(typeNum);
    const bool unit = (type.typeFlags & TYPE_FLAG_MOBILE_PIECE) != 0;
    for (bool delivered : {unit, false})
        for (int ty = 2; ty < 254; ++ty)
            for (int tx = 2; tx < 254; ++tx)
                if (onIsland(float(tx), float(ty)) && type.checkPlacement(0, float(tx), float(ty), 0, player, 1) &&
                    (!delivered || findPlayerSquidOnIsland(player, typeNum, float(tx), float(ty)) != 0))
                {
                    x = float(tx);
                    y = float(ty);
                    return true;
                }
    return false;
}

void drop(int typeNum, const std::string& where)
{
    const int player = where == "island" ? myPlayerId() : std::atoi(where.c_str());
    float x = 0.0f, y = 0.0f;
    if (!findSpot(typeNum, player, x, y))
    {
        say("DROPPED none");
        return;
    }
    // The form the pointer carries, in a holder of this peer's own.
    Squid* holder = createSquid(dudeType, allocCLIENT);
    const int form = holder ? holder->addContainedType(typeNum, 0, CFF_WHOLE, addCLIENT, 0) : 0;
    const int before = clientSquids();
    dropHeldPiece(form, x, y, 0, 0);
    setMoney(getMoney() - getTypeCost(typeNum));
    if (holder)
        holder->destroySquid(0);
    say("DROPPED %g %g %d", double(x), double(y), clientSquids() - before);
}

void countPieces(int typeNum, const char* name)
{
    int client = 0, serverSids = 0, abstract = 0;
    for (int sid = 1; sid < numSquids; ++sid)
    {
        const Squid& s = *getSquid(sid);
        if (!live(s) || s.getType() != typeNum)
            continue;
        (isClientSid(sid) ? client : serverSids) += 1;
        abstract += s.isAbstract();
    }
    say("PIECES %s client %d server %d abstract %d", name, client, serverSids, abstract);
}

/// The predictable sids of the player's fort: made from the counter at its login up to
/// the next fort's.
void fortSids(int player, int& first, int& end)
{
    const int from = getPlayer(player)->loginPredictableCount;
    int to = predictableCount;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (const int other = getPlayer(id)->loginPredictableCount; other > from && other < to)
            to = other;
    first = FIRST_PREDICTABLE_SID + from;
    end = FIRST_PREDICTABLE_SID + to;
}

/// Whether the tile is island ground of the fort's sids on an island of the player: the
/// archipelago, which grows with the first fort, takes sids of its range too.
bool fortTileAt(int x, int y, int first, int end, int player)
{
    const int sid = getGridSid(x, y);
    const MainSquid* m = getMainSquid(sid);
    return sid >= first && sid < end && m && (m->getGenus() & gISLAND) && (Spot::get(x, y) & gISLAND) &&
           islandList.getOwner(islandList.getIslandIdAt(BoardCoord(float(x), float(y)))) == player;
}

/// Whether the 3 x 3 tiles from (tx, ty) are fort ground of the player on one graph.
bool fortIslandAt(int tx, int ty, int first, int end, int player, int graph)
{
    for (int y = ty; y < ty + 3; ++y)
        for (int x = tx; x < tx + 3; ++x)
            if (!fortTileAt(x, y, first, end, player) || getSidGraphNum(getGridSid(x, y)) != graph)
                return false;
    return true;
}

/// The graph that most of the player's fort ground belongs to, so that a piece laid
/// beside a workshop finds room on the workshop's ground.
int largestFortGround(int first, int end, int player)
{
    std::map<int, int> tiles;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (fortTileAt(x, y, first, end, player))
                ++tiles[getSidGraphNum(getGridSid(x, y))];
    int best = -1, most = 0;
    for (const auto& [graph, n] : tiles)
        if (n > most)
        {
            best = graph;
            most = n;
        }
    return best;
}

/// A built piece of the type (an outpost or a workshop) on the player's fort island.
void outpost(int player, int typeNum)
{
    int first = 0, end = 0;
    if (isBattlePlayerId(player))
        fortSids(player, first, end);
    const int graph = largestFortGround(first, end, player);
    for (int ty = 2; first < end && ty < 250; ++ty)
        for (int tx = 2; tx < 250; ++tx)
            if (fortIslandAt(tx, ty, first, end, player, graph))
            {
                const int islandTypeNum = getMainSquid(getGridSid(tx, ty))->getType();
                Squid* s = createSquid(typeNum, allocSERVER);
                MainSquid* m = s ? s->asMainSquid() : nullptr;
                if (!m)
                    break;
                m->setOwner(player);
                m->setHitPoints(m->getMaxHitPoints());
                m->popTo(float(tx + 2), float(ty + 2), pfCREATE);
                if (typeNum == outpostType)
                    for (int product : {islandTypeNum, int(sunCannonType)})
                        m->addContainedType(product, 0, CFF_PRODUCT, 0, 0);
                say("%s %d", typeNum == outpostType ? "OUTPOST" : "WORKSHOP", m->getSid());
                return;
            }
    say("%s 0", typeNum == outpostType ? "OUTPOST" : "WORKSHOP");
}

/// The piece's construction, registered again with a server form and a long build.
void replicate(int typeNum)
{
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        MainSquid* m = getMainSquid(sid);
        if (!m || !live(*m) || m->getType() != typeNum || !m->isAbstract())
            continue;
        findChildOfType(sid, constructionProcessType, 0, true);
        auto* p = new ConstructionProcess(ProcessRecordTag{}, sid);
        p->setField<ConstructionProcessData::START>(now());
        p->setField<ConstructionProcessData::END>(now() + REPLICATED_BUILD_SECONDS);
        p->initProcess(constructionProcessType, sid, 0, 0);
        say("REPLICATED %d %d", p->formSid, sid);
        return;
    }
    say("REPLICATED 0 0");
}

void processes()
{
    std::string line = "PROCESSES";
    for (int sid = FIRST_SERVER_SID; sid < numSquids; ++sid)
    {
        ProcessForm* f = getProcessForm(sid);
        if (f && !f->isFree() && !f->isDead() && f->getProcess())
            line += " " + std::to_string(sid) + ":" + std::to_string(f->getProcess()->attachToSid);
    }
    say("%s", line.c_str());
}

} // namespace

bool layCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word, name, where;
    in >> word >> name >> where;
    if (word == "processes")
    {
        processes();
        return true;
    }
    if (word == "outpost" && server)
    {
        outpost(std::atoi(name.c_str()), outpostType);
        return true;
    }
    if (word == "workshop" && server)
    {
        outpost(std::atoi(name.c_str()), findTypeNum(where.c_str()) > 0 ? findTypeNum(where.c_str()) : outpostType);
        return true;
    }
    if (word != "lay" && word != "pieces" && word != "replicate")
        return false;
    const int typeNum = findTypeNum(name.c_str());
    if (typeNum <= 0)
        say("NO TYPE %s", name.c_str());
    else if (word == "lay")
        drop(typeNum, where);
    else if (word == "pieces")
        countPieces(typeNum, name.c_str());
    else if (server)
        replicate(typeNum);
    return true;
}

} // namespace battlepeer
