/// @file Player records: the table, the local player and its core data, the core record
/// table, the counts over the records and the per-player sid lists.
#include "net/Player.h"

#include "core/format.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/xlat.h"
#include "net/mxtrans.h"
#include "world/MainSquid.h"
#include "world/forms.h"
#include "world/graph.h"
#include "world/islandTile.h"
#include "world/squidTable.h"

#include <cstdio>
#include <cstring>

namespace
{

// Holds the player records in a fixed array indexed by player id, and beside it the local player's
// id and a table of restored core data. A subscriber id marks a slot as assigned, and the count
// functions filter the assigned slots by their flags. Core data arrives in two steps:
// setPlayerCoreRecord stores it as bytes, and applyCoreRecord later copies it into the player's
// record if the subscriber ids agree. myCoreData switches between the local record and a kept
// copy, so callers should ask again after a mode or id change rather than hold its pointer.
Player players[MAX_PLAYERS];
int localPlayerId = INVALID_PLAYER_ID;
int localTemplateIndex = 0;
/// The local player's core data while no record is the local one (metamap mode, or
/// after the local id was given up).
CoreData lastKnownCoreData;

/// A restored or lobby-announced player's core data by player id.
struct CoreRecord
{
    int32_t subId = INVALID_SUBSCRIBER_ID;
    uint8_t bytes[CORE_DATA_BYTES] = {};
};
CoreRecord coreRecords[MAX_PLAYERS];

// Excludes the neutral id 0, which getPlayer accepts, so a valid record is not necessarily a real
// player.
bool isRealPlayer(int id)
{
    return id >= FIRST_REAL_PLAYER && id <= LAST_REAL_PLAYER;
}

// Walks the real slots, skips those without a subscriber id and passes the flags of the rest to
// accept. The callers differ just in that test, so an unassigned slot with leftover flags is not
// counted.
template <class F>
int countAssigned(F&& accept)
{
    int n = 0;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (players[id].subId != INVALID_SUBSCRIBER_ID && accept(players[id].flags))
            ++n;
    return n;
}

// A null text becomes an empty name. Longer texts are cut to 31 characters, which keeps the
// terminator inside the array.
void copyName(char (&dst)[32], const char* text)
{
    std::snprintf(dst, sizeof dst, "%s", text ? text : "");
}

} // namespace

int coreDataKnown = 0;

// Writes by shifts rather than by copying the struct, so padding and byte order of the machine
// stay out of the format. With totalGames 300 (0x012C), out[0] is 0x2C and out[1] is 0x01.
void CoreData::toBytes(uint8_t* out) const
{
    out[0] = uint8_t(totalGames);
    out[1] = uint8_t(totalGames >> 8);
    out[2] = uint8_t(completedGames);
    out[3] = uint8_t(completedGames >> 8);
    out[4] = rank;
    out[5] = daisLevel;
    for (int i = 0; i < 4; ++i)
        out[6 + i] = uint8_t(techBits >> (8 * i));
}

// Must mirror toBytes offset for offset. techBits is cleared first because its bytes are merged in
// with OR.
void CoreData::fromBytes(const uint8_t* in)
{
    totalGames = uint16_t(in[0] | in[1] << 8);
    completedGames = uint16_t(in[2] | in[3] << 8);
    rank = in[4];
    daisLevel = in[5];
    techBits = 0;
    for (int i = 0; i < 4; ++i)
        techBits |= uint32_t(in[6 + i]) << (8 * i);
}

// The range test comes first, so the shift stays below the 32 bits of the mask.
bool Player::isAlly(int playerId) const
{
    return playerId >= 0 && playerId < MAX_PLAYERS && (allyMask >> playerId) & 1;
}

// The id is the record's position in the array, so this works for elements of players and not for
// a copied Player.
int Player::getPlayerId() const
{
    const int id = static_cast<int>(this - players);
    MX_ASSERT_TEXT(!inMetamapMode, "!inMetamapMode");
    MX_ASSERT_TEXT(id >= 0 && id < MAX_PLAYERS, "getPlayer(playerId) == this");
    return id;
}

void Player::setBrain(Ai* b)
{
    MX_ASSERT_TEXT(!brain, "!brain");
    brain = b;
    flags |= PF_IS_AI;
    // An id given earlier stays, as with the opponents from setUpComputerOpponents. Otherwise
    // record 3 gets 10003, which makes the slot count as assigned.
    if (subId == INVALID_SUBSCRIBER_ID)
    {
        subId = 10000 + getPlayerId();
        address[0] = '\0';
    }
}

BoardRect Player::getIslandRect() const
{
    MX_ASSERT_TEXT(flags & (PF_EVER_LOGGED_IN | PF_IS_AI), "flags & (PF_EVER_LOGGED_IN|PF_IS_AI)");
    if (island == PLAYER_NO_ISLAND)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // The bounds are in chunks of 16 tiles. Bounds x0 = 2 and x1 = 3 give 32 and 48, and after
    // growing 28 and 52.
    CellRect r = theChunkMap.getIslandBounds(island);
    constexpr float grow = 4.0f;
    return {r.x0 * 16.0f - grow, r.y0 * 16.0f - grow, r.x1 * 16.0f + grow, r.y1 * 16.0f + grow};
}

Player* getPlayer(int playerId)
{
    return playerId >= 0 && playerId < MAX_PLAYERS ? &players[playerId] : nullptr;
}

void initPlayers()
{
    for (int id = 0; id < MAX_PLAYERS; ++id)
    {
        // The record is reset before its alliances are set, since the assignment would wipe the
        // mask that setAlliances stores.
        players[id] = Player{};
        setAlliances(id, 0);
    }
}

void resetPlayers()
{
    // Resets the squid links alone; names, subscriber ids, flags and core data survive, unlike
    // with initPlayers.
    for (Player& p : players)
    {
        p.mySid = 0;
        p.sidCount = 0;
    }
}

int myPlayerId()
{
    return localPlayerId;
}

int myTemplateIndex()
{
    return localTemplateIndex;
}

void setMyPlayerId(int playerId, int templateIndex)
{
    if (!MX_ASSERT_TEXT(playerId >= 0 && playerId < MAX_PLAYERS, "id >= 0 && id < MAX_PLAYERS"))
        return;
    if (playerId == INVALID_PLAYER_ID)
    {
        // Copied while localPlayerId still names the old player. After the id becomes 0,
        // myCoreData answers lastKnownCoreData itself and the old record's data would no longer be
        // reached.
        lastKnownCoreData = *myCoreData();
        coreDataKnown = 0;
    }
    else
    {
        playerIdKnown = 1;
    }
    localPlayerId = playerId;
    localTemplateIndex = templateIndex;
}

CoreData* myCoreData()
{
    if (inMetamapMode || localPlayerId == INVALID_PLAYER_ID)
        return &lastKnownCoreData;
    return &players[localPlayerId].coreData;
}

// Changes the table and not the player's record; the data takes effect when applyCoreRecord runs
// for that id.
void setPlayerCoreRecord(int playerId, int subId, const CoreData& coreData)
{
    if (!MX_ASSERT_TEXT(playerId >= 0 && playerId < MAX_PLAYERS, "index < MAX_PLAYERS"))
        return;
    coreRecords[playerId].subId = subId;
    coreData.toBytes(coreRecords[playerId].bytes);
}

void applyCoreRecord(int playerId)
{
    if (inEditMode || !MX_ASSERT_TEXT(isRealPlayer(playerId), "FIRST_REAL_PLAYER <= id && id < MAX_PLAYERS"))
        return;
    Player& p = players[playerId];
    // Only a record of this player's subscriber id replaces what the record holds: an
    // empty entry would wipe a player's games, rank and technologies.
    const CoreRecord& entry = coreRecords[playerId];
    if (entry.subId == INVALID_SUBSCRIBER_ID || entry.subId != p.subId)
        return;
    // Saved beforehand because fromBytes overwrites the whole core data, dais level included.
    const uint8_t keptDais = p.coreData.daisLevel;
    p.coreData.fromBytes(entry.bytes);
    if (reconnecting)
        p.coreData.daisLevel = keptDais;
    // While the local id is still 0, applying a record for another real player also marks the core
    // data known.
    if (playerId == localPlayerId || localPlayerId == INVALID_PLAYER_ID)
        coreDataKnown = 1;
}

const char* localDefaultName()
{
    return translateText("Player");
}

void setDefaultPlayerNames()
{
    copyName(players[1].name, translateText("Human Player"));
}

// Fills records 2 to 8, so the first opponent, id 2, is named "Computer #1".
void setUpComputerOpponents()
{
    setDefaultPlayerNames();
    for (int id = 2; id <= LAST_REAL_PLAYER; ++id)
    {
        Player& p = players[id];
        // The squid comes before learnTypes, because the learnt types are kept as contents of that
        // squid and are dropped when there is none.
        createPlayerSquid(id);
        // A nonzero subscriber id makes the slot visible to the count functions and to
        // findPlayerBySubId.
        p.subId = id;
        char name[40];
        xlatSnprintf(name, sizeof name, "Computer #%d", id - 1);
        copyName(p.name, name);
        p.flags = (p.flags & ~PF_GONE) | PF_LOGGED_IN | PF_EVER_LOGGED_IN;
        learnTypes(id, "all");
    }
    killAllIslands();
}

const char* playerName(int playerId)
{
    return isRealPlayer(playerId) ? players[playerId].name : "";
}

int isLoggedIn(int playerId)
{
    return isRealPlayer(playerId) && (players[playerId].flags & PF_LOGGED_IN) ? 1 : 0;
}

// Id 0 is refused, since it would match the first unassigned slot instead of a player.
Player* findPlayerBySubId(int subId)
{
    if (!MX_ASSERT_TEXT(subId != INVALID_SUBSCRIBER_ID, "subId != INVALID_SUBSCRIBER_ID"))
        return nullptr;
    for (int id = FIRST_REAL_PLAYER; id <= LAST_REAL_PLAYER; ++id)
        if (players[id].subId == subId)
            return &players[id];
    return nullptr;
}

int getMySid()
{
    return playerIdKnown ? players[localPlayerId].mySid : 0;
}

int getPlayerSid(int playerId)
{
    MX_ASSERT_TEXT(playerIdKnown, "playerIdKnown");
    Player* p = getPlayer(playerId);
    return p ? p->mySid : 0;
}

int countLoggedInPlayers()
{
    return countAssigned([](uint32_t f) { return (f & PF_EVER_LOGGED_IN) && (f & PF_LOGGED_IN); });
}

int countEverLoggedInPlayers()
{
    return countAssigned([](uint32_t f) { return (f & PF_EVER_LOGGED_IN) != 0; });
}

int countAssignedPlayers()
{
    return countAssigned([](uint32_t) { return true; });
}

int countReadyPlayers()
{
    return countAssigned(
        [](uint32_t f) { return (f & PF_EVER_LOGGED_IN) && (f & PF_LOGGED_IN) && (f & PF_READY); });
}

// PlayerSquid::onDestroy sets PF_GONE and clears PF_LOGGED_IN, so a player who lost the squid is
// counted here and not among the logged in or departed.
int countDefeatedPlayers()
{
    return countAssigned([](uint32_t f) { return (f & PF_EVER_LOGGED_IN) && (f & PF_GONE); });
}

// Players who were in the battle and are now neither connected nor gone.
int countDepartedPlayers()
{
    return countAssigned([](uint32_t f) { return (f & PF_EVER_LOGGED_IN) && !(f & (PF_LOGGED_IN | PF_GONE)); });
}

int countAbsentPlayers()
{
    return countAssigned([](uint32_t f) { return !(f & PF_EVER_LOGGED_IN); });
}

// Counts the assigned players that are missing and wants zero. Computer players are excused from
// logging in, and with no assigned slot the answer is true.
bool allPlayersPresent()
{
    return countAssigned([](uint32_t f) { return !(f & (PF_LOGGED_IN | PF_IS_AI)); }) == 0;
}

bool allPlayersEverLoggedIn()
{
    return countAssigned([](uint32_t f) { return !(f & (PF_EVER_LOGGED_IN | PF_IS_AI)); }) == 0;
}

// A full list drops the sid without a report. Duplicates are not filtered out.
void addPlayerSquid(int playerId, int sid)
{
    Player* p = getPlayer(playerId);
    if (p && p->sidCount < PLAYER_SID_CAPACITY)
        p->sids[p->sidCount++] = sid;
}

void removePlayerSquid(int playerId, int sid)
{
    Player* p = getPlayer(playerId);
    if (!p)
        return;
    // Compacts the list in place, keeping its order. kept never runs ahead of i, so no unread
    // entry is overwritten, and removing 7 from 5, 7, 9, 7 leaves 5, 9 with a count of 2.
    int kept = 0;
    for (int i = 0; i < p->sidCount; ++i)
        if (p->sids[i] != sid)
            p->sids[kept++] = p->sids[i];
    p->sidCount = kept;
}

// Scans the player's sid list linearly. Candidates must be live and on the same graph as the
// point, so a closer squid on another graph loses to a distant one on this graph.
int findNearestSquid(int playerId, int typeNum, float x, float y)
{
    Player* p = getPlayer(playerId);
    const int graph = getGraphNumAt(x, y);
    if (!p || graph == NO_GRAPH)
        return 0;
    int best = 0;
    float bestDistance = 9999.0f;
    for (int i = 0; i < p->sidCount; ++i)
    {
        MainSquid* m = getMainSquid(p->sids[i]);
        if (!m || m->isFree() || m->isDead() || getSidGraphNum(p->sids[i]) != graph)
            continue;
        // A squid of the type, or one that delivers it as a product; type 0: any squid.
        if (typeNum != 0 && m->getType() != typeNum && !m->findContainedType(CFF_PRODUCT, typeNum, 0))
            continue;
        const float d = BoardCoord{x, y}.distanceTo(m->getPos());
        // The first candidate is taken at whatever distance, even beyond the starting 9999; later
        // ones must be strictly nearer, so a tie keeps the earlier entry.
        if (!best || d < bestDistance)
        {
            best = p->sids[i];
            bestDistance = d;
        }
    }
    return best;
}

int findPlayerSquidOnIsland(int playerId, int typeNum, float x, float y)
{
    return findNearestSquid(playerId, typeNum, x, y);
}

// Stops at the first squid holding the type. Ending without a match reports through the assertion
// before answering false.
bool playerHasContent(int playerId, int typeNum)
{
    Player* p = getPlayer(playerId);
    for (int i = 0; p && i < p->sidCount; ++i)
        if (getSquid(p->sids[i])->findContainedType(0, typeNum, 0))
            return true;
    MX_ASSERT_TEXT(false, "0");
    return false;
}

void clearTempleSids(int playerId)
{
    Player* p = getPlayer(playerId);
    if (!p)
        return;
    // Going through the setters clears the debug mirrors too, keeping both copies equal for the
    // comparison at battle end.
    p->setFirstTempleSid(0);
    p->setInProcessTempleSid(0);
    p->setFirstAltarSid(0);
    p->setInProcessAltarSid(0);
}
