/// @file The battle peer's computer-player commands (game server only):
///
///   makeai PLAYER TYPE,TYPE... ENEMY  a brain for PLAYER (the command MakeAi) holding
///                               the named technologies as layable forms, with its enemy
///                               fixed (these boards have no priests to choose one by):
///                               "AI PLAYER ok|none"
///   aiisland PLAYER             "AIISLAND x0 y0 x1 y1", the tiles of PLAYER's island
///   aistats PLAYER              "AISTATS initialised laid refused money own legal": the
///                               pieces of the brain's player standing in the gun and
///                               blocker groups, the lays the game server refused it,
///                               and its plain tiles of ground, and those a sun archer may take
#include "battle_peer.h"

#include "ai/Ai.h"
#include "ai/ai.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "world/ChunkMap.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/squidTable.h"
#include "world/SquidHash.h"
#include "world/spot.h"

#include <cstring>
#include <sstream>
#include <string>

namespace battlepeer
{
namespace
{

int refusedLays = 0;
void (*earlierMirror)(const char*) = nullptr;

/// Counts the brains' refused lays among the trace lines.
void watchTrace(const char* line)
{
    if (std::strstr(line, "was refused") && std::strncmp(line, "AI", 2) == 0)
        ++refusedLays;
    if (earlierMirror)
        earlierMirror(line);
}

int piecesOf(int player)
{
    int n = 0;
    for (int sid = FIRST_SERVER_SID; sid <= LAST_SERVER_SID; ++sid)
    {
        const MainSquid* m = getMainSquid(sid);
        if (!m || m->isFree() || m->isDead() || m->getOwner() != player)
            continue;
        const int group = m->getGroup();
        n += group == grARCHER || group == grCANNON || group == grBLOCKER;
    }
    return n;
}

} // namespace

bool aiCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    int player = 0;
    in >> word >> player;
    if (!server || (word != "makeai" && word != "aiisland" && word != "aistats"))
        return false;
    if (word == "makeai")
    {
        if (traceMirror != watchTrace)
        {
            earlierMirror = traceMirror;
            traceMirror = watchTrace;
        }
        std::string types;
        int enemy = 0;
        in >> types >> enemy;
        makeAi(player);
        if (Ai* brain = getAi(player))
        {
            brain->settings.enemy = enemy;
            brain->reporting = 1;
        }
        const int mine = getPlayerSid(player);
        if (getAi(player) && mine)
        {
            std::istringstream list(types);
            for (std::string name; std::getline(list, name, ',');)
                if (const int t = findTypeNum(name.c_str()); t > 0)
                    getSquid(mine)->addContainedType(t, 0, CFF_TELEPORT, addCLIENT, 0);
        }
        say("AI %d %s", player, getAi(player) && mine ? "ok" : "none");
    }
    else if (word == "aiisland")
    {
        const Player* p = getPlayer(player);
        const CellRect r = p && p->island != PLAYER_NO_ISLAND ? theChunkMap.getIslandBounds(p->island) : CellRect{};
        say("AIISLAND %d %d %d %d", r.x0 * CHUNK_SIZE_IN_TILES, r.y0 * CHUNK_SIZE_IN_TILES, r.x1 * CHUNK_SIZE_IN_TILES,
            r.y1 * CHUNK_SIZE_IN_TILES);
    }
    else
    {
        const Ai* brain = getAi(player);
        // The ground the brain may lay on: plain tiles of its own.
        int own = 0, legal = 0;
        for (int y = AI_AREA_MIN; y <= AI_AREA_MAX; ++y)
            for (int x = AI_AREA_MIN; x <= AI_AREA_MAX; ++x)
                if (const MainSquid* m = getMainSquid(getGridSid(x, y));
                    m && m->getOwner() == player && (Spot::get(x, y) & 0x3F) == 2)
                {
                    ++own;
                    legal += getType(sunArcherType)->checkPlacement(0, float(x), float(y), 0, player, 1);
                }
        say("AISTATS %d %d %d %d %d %d", brain ? brain->initialised : -1, piecesOf(player), refusedLays,
            brain ? brain->money : 0, own, legal);
    }
    return true;
}

} // namespace battlepeer
