/// @file Player records: the records, the local player and its core data; the rest of
/// the player code (identities, alliances, rewards) is still to come.
#include "net/Player.h"

#include "core/random.h"
#include "core/standInCalls.h"
#include "core/state.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"

#include <cstdio>

namespace
{
Player players[MAX_PLAYERS];
int localPlayerId = INVALID_PLAYER_ID;
int localTemplateIndex = 0;
} // namespace

int coreDataKnown = 0;
int (*standInPlayerSquidFinder)(int playerId, int typeNum, float x, float y) = nullptr;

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

bool Player::isAlly(int playerId) const
{
    return playerId >= 0 && playerId < MAX_PLAYERS && (allyMask >> playerId) & 1;
}

Player* getPlayer(int playerId)
{
    return playerId >= 0 && playerId < MAX_PLAYERS ? &players[playerId] : nullptr;
}

int myPlayerId()
{
    return localPlayerId;
}

CoreData* myCoreData()
{
    return &players[localPlayerId].coreData;
}

int getMySid()
{
    return playerIdKnown ? players[localPlayerId].mySid : 0;
}

int isLoggedIn(int playerId)
{
    return playerId >= 1 && playerId <= 8 && (players[playerId].flags & PF_LOGGED_IN) ? 1 : 0;
}

void initPlayers() {} // STAND-IN: the records are rebuilt, each allied with itself

void resetPlayers() // STAND-IN: the sid lists are not kept yet
{
    noteStandInCall("resetPlayers");
    for (Player& p : players)
        p.mySid = 0;
}

void setMyPlayerId(int playerId, int templateIndex) // STAND-IN: no last known core data kept aside
{
    noteStandInCall("setMyPlayerId");
    if (playerId < 0 || playerId >= MAX_PLAYERS)
        return;
    localPlayerId = playerId;
    localTemplateIndex = templateIndex;
    if (playerId != INVALID_PLAYER_ID)
        playerIdKnown = 1;
    else
        coreDataKnown = 0;
}

void setPlayerCoreRecord(int, int, const CoreData&) { noteStandInCall("setPlayerCoreRecord"); } // STAND-IN
void setDefaultPlayerNames() { noteStandInCall("setDefaultPlayerNames"); } // STAND-IN

int createPlayerSquid(int playerId) // STAND-IN: the squid is made, not yet placed or watched
{
    noteStandInCall("createPlayerSquid");
    Player* p = getPlayer(playerId);
    if (!p || playerId == INVALID_PLAYER_ID)
        return 0;
    Squid* s = createSquid(playerSquidType, 0);
    p->mySid = s ? s->getSid() : 0;
    return p->mySid;
}

int generateSubId() { return 65 + randomInt((1 << 27) - 65); } // STAND-IN: the generator of its own
void addPlayerSquid(int, int) {}    // STAND-IN
void removePlayerSquid(int, int) {} // STAND-IN

int findPlayerSquidOnIsland(int playerId, int typeNum, float x, float y) // STAND-IN
{
    return standInPlayerSquidFinder ? standInPlayerSquidFinder(playerId, typeNum, x, y) : 0;
}

void nameFromPlayerId(char* dst, int) { std::snprintf(dst, 40, "%s", "SOMEONE"); } // STAND-IN
void offerDraw() {}            // STAND-IN
void applyMyPendingReward() {} // STAND-IN
void clearTempleSids(int) { noteStandInCall("clearTempleSids"); } // STAND-IN: the record keeps no temple sids yet
