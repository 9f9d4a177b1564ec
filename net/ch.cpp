/// @file The challenge lobby's mirror: its records and layout numbers, the queries on
/// them, the slot geometry and version range of a battle, the core data's level and
/// technology bits, and the requests the local player sends to the root server.
#include "net/ch.h"

#include "core/fortIdentity.h"
#include "core/lobby.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/trace.h"
#include "display/animator3d.h"
#include "net/battleStatus.h"
#include "net/metaDisplay.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/playerIdent.h"
#include "ui/ui.h"
#include "display/ShapeTable.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Keeps the lobby in global tables indexed by player and battle number, where 0 means none, and
// turns the local player's choices into packets for the root server. The record lookups check the
// index range, and the local player's lookup also asks for a valid record, so queries and requests
// build on them. Sailing and joining write the new position into the local record without waiting
// for an answer, but leave its battle and slot alone. A battle's version range is derived from its
// slot holders, so it has to be computed again when they change.
ChalState CS;

// Slots come in opposite pairs (0 and 1, 2 and 3, and so on), while the frame indices run around
// the ring from direction (0, -1) through (1, 0). Reordering the rows would move players to other
// places, since the slot number is the index.
const ChalSlotGeometry chalSlotGeometry[MAX_PLAYER_PER_BATTLE] = {
    {0.0f, 1.0f, 0.5f, 1.0f, 4},
    {0.0f, -1.0f, 0.5f, 0.0f, 0},
    {-1.0f, 0.0f, 0.0f, 0.5f, 6},
    {1.0f, 0.0f, 1.0f, 0.5f, 2},
    {-0.70710707f, -0.70710707f, 0.0f, 0.0f, 7},
    {0.70710707f, 0.70710707f, 1.0f, 1.0f, 3},
    {-0.70710707f, 0.70710707f, 0.0f, 1.0f, 5},
    {0.70710707f, -0.70710707f, 1.0f, 0.0f, 1},
};

namespace
{

// Either 0 or an index inside the player table, because the setter turns anything else into 0. The
// record behind it may still be invalid.
int localChalPlayer = 0;
int currentZone = 0;
int lobbyConnected = 0;
int lobbyInputAllowed = 0;

/// Pixels of a tile on the meta board at zoom 1.
constexpr float TILE_PIXELS_X = 16.0f, TILE_PIXELS_Y = 11.0f;
/// Characters of a description the root server takes (the NUL comes on top).
constexpr int DESCRIPTION_SENT = 40;

// Shared by sailing and joining: battle 0 with slot 0 is a plain sail. Both numbers travel as
// single bytes, so callers keep them within 0..255.
void sendMove(float x, float y, int battle, int slot)
{
    uint8_t buffer[MxChalMove::FIXED_SIZE];
    MxChalMove move(buffer, sizeof buffer);
    move.x(x);
    move.y(y);
    move.battleId(static_cast<uint8_t>(battle));
    move.battleSlot(static_cast<uint8_t>(slot));
    sendToTransceiver(CHALLENGE_SERVER_ID, move.packet());
}

/// The local island moves to its record's position.
void placeMyIsland(const ChalPlayer& me)
{
    // A sid of 0 means the record has no island squid yet, so there is nothing to move.
    if (me.sid)
        placeIslandAnimator(IslandTarget{me.sid, me.pos[0], me.pos[1]});
}

} // namespace

// --- records ------------------------------------------------------------------------------

int ChalBattle::countFreeSlots() const
{
    int n = 0;
    for (uint32_t id : playerIds)
        n += id == 0 ? 1 : 0;
    return n;
}

// True when a player of version 37 that accepts 32 and later does not fit: someone requires more
// than 37, or someone runs less than 32. A holder of version 31 makes it true; the limits 37 and
// 32 themselves pass. An empty battle, with -1 and 256, is never incompatible.
bool ChalBattle::isIncompatible() const
{
    return maxMinVersion > CHAL_VERSION_MINOR || minVersion < CHAL_OLDEST_MINOR;
}

// The result is never null. For a valid record it points into the table, so its text changes when
// the record is overwritten or cleared.
const char* ChalState::getHandle(int playerId) const
{
    if (!MX_ASSERT_TEXT(playerId > 0 && playerId < CL_NUM_CHAL_PLAYERS, "pId > 0 && pId < CL_NUM_CHAL_PLAYERS"))
        return "";
    const ChalPlayer& p = chalPlayer[playerId];
    return p.isValid() ? p.handle : "";
}

ChalPlayer* ChalState::findBySubId(uint32_t subId)
{
    for (ChalPlayer& p : chalPlayer)
        if (p.isValid() && p.subId == subId)
            return &p;
    return nullptr;
}

// Checks only the range, so the record returned can be an empty one; callers that need a present
// player must also test isValid().
ChalPlayer* getChalPlayer(int index)
{
    return index >= 1 && index < CL_NUM_CHAL_PLAYERS ? &CS.chalPlayer[index] : nullptr;
}

ChalBattle* getChalBattle(int battle)
{
    return battle >= 1 && battle < CL_NUM_CHAL_BATTLES ? &CS.battles[battle] : nullptr;
}

int myChalPlayerId()
{
    return localChalPlayer;
}

void setMyChalPlayerId(int index)
{
    localChalPlayer = getChalPlayer(index) ? index : 0;
}

ChalPlayer* myChalPlayer()
{
    ChalPlayer* me = getChalPlayer(localChalPlayer);
    return me && me->isValid() ? me : nullptr;
}

// The ring radius comes to 32 / 1.41421, about 22.63 tiles, before the offsets are added.
// Assigning a fresh layout first also drops the server mark and the board size.
void resetMetaLayout()
{
    // A ring of 32 tiles' chord seen at 45 degrees: R = 32 / (2 cos(pi / 4)).
    const float r = 32.0f / (2.0f * std::cos(0.7853975f));
    CS.layout = MetaLayout{};
    CS.layout.centre[0] = r + 57.0f;
    CS.layout.centre[1] = r + 44.0f;
    CS.layout.radius[0] = r + 12.0f;
    CS.layout.radius[1] = r + 4.0f;
}

// The local index goes back to 0 with the tables, or it would point at whichever player next gets
// that record. The layout, zone and connection marks stay.
void clearChalTables()
{
    for (ChalPlayer& p : CS.chalPlayer)
        p = ChalPlayer{};
    for (ChalBattle& b : CS.battles)
        b = ChalBattle{};
    localChalPlayer = 0;
    forgetLobbyAnnounced();
}

void resetChallengeState()
{
    // The layout numbers are computed once; later entries keep what the root server set.
    static bool listsInitialized = false;
    clearChalTables();
    if (!listsInitialized)
    {
        resetMetaLayout();
        listsInitialized = true;
    }
}

void setLobbyConnected(int connected, int inputAllowed)
{
    lobbyConnected = connected;
    lobbyInputAllowed = inputAllowed;
}

void setLobbyZone(int zone)
{
    currentZone = zone;
}

int lobbyZone()
{
    return currentZone;
}

bool inChalBattle()
{
    const ChalPlayer* me = inMetamapMode && playerIdKnown ? myChalPlayer() : nullptr;
    return me && me->battle != 0;
}

int chalBattleFreeSlots(int battle)
{
    const ChalBattle* b = getChalBattle(battle);
    return b ? b->countFreeSlots() : MAX_PLAYER_PER_BATTLE;
}

// Takes the highest minVersion and the lowest version among the slot holders. Holders with version
// 37 accepting 32 and version 35 accepting 30 give 32 and 35. The player records must be filled in
// before the call, since missing or invalid ones are skipped.
void computeChalVersionRange(int battle)
{
    ChalBattle* b = getChalBattle(battle);
    if (!MX_ASSERT_TEXT(b != nullptr, "bId >= 0 && bId < CL_NUM_CHAL_BATTLES") ||
        !MX_ASSERT_TEXT(b->isValid(), "b->isValid()"))
        return;
    // Starting values outside the range a real version takes, so that the first holder replaces
    // both; they remain when no slot is taken.
    b->maxMinVersion = -1;
    b->minVersion = 256;
    for (uint32_t id : b->playerIds)
    {
        const ChalPlayer* p = getChalPlayer(static_cast<int>(id));
        if (!p || !p->isValid())
            continue;
        b->maxMinVersion = std::max<int32_t>(b->maxMinVersion, p->minVersion);
        b->minVersion = std::min<int32_t>(b->minVersion, p->version);
    }
}

// Adds up the slot's direction, a share of the player's picture in tiles, the slot frame's anchor
// and the battle's position. For slot 0 and a picture of 32 by 22 pixels the first two give x = 0
// + 2 * 0.5 = 1 and y = 1 + 2 * 1 = 3.
BoardCoord chalSlotPosition(int battle, int slot, const ChalPlayer& player)
{
    const ChalBattle* b = getChalBattle(battle);
    if (!b)
        return {player.pos[0], player.pos[1]};
    if (slot < 0 || slot >= MAX_PLAYER_PER_BATTLE)
        return {b->pos[0], b->pos[1]};
    const ChalSlotGeometry& g = chalSlotGeometry[slot];
    float x = g.dx + static_cast<float>(player.image.width) / TILE_PIXELS_X * g.fx;
    float y = g.dy + static_cast<float>(player.image.height) / TILE_PIXELS_Y * g.fy;
    const RiftType* type = getType(battleIslandType);
    FrameHeader h;
    // Without the island type or its frame header the anchor is left out, and the point rests on
    // the geometry alone.
    if (type && type->baseFrame >= 0 && type->getFrameHeader(type->baseFrame + g.frame, h))
    {
        x += static_cast<float>(h.wx) / TILE_PIXELS_X;
        y += static_cast<float>(h.wy) / TILE_PIXELS_Y;
    }
    return {x + b->pos[0], y + b->pos[1]};
}

void copyChalCoreRecords()
{
    const ChalPlayer* me = myChalPlayer();
    if (inSingle || !playerIdKnown || !me || me->battle == 0)
        return;
    // Slots count from 0 but core records from 1, so slots 0..7 fill records 1..8.
    for (const ChalPlayer& p : CS.chalPlayer)
        if (p.isValid() && p.battle == me->battle && p.slot < MAX_PLAYER_PER_BATTLE)
            setPlayerCoreRecord(static_cast<int>(p.slot) + 1, static_cast<int>(p.subId), p.coreData);
}

// --- core data --------------------------------------------------------------------------

int CoreData::getLevel() const
{
    // Each set bit adds levelIndex + 1 of the first type that carries it. A daisLevel of 2 with
    // bits whose types have levelIndex 0 and 3 gives 2 + 1 + 4 = 7; a bit no type carries adds
    // nothing.
    int level = daisLevel;
    for (int bit = 0; bit < 32; ++bit)
    {
        if (!(techBits & (1u << bit)))
            continue;
        for (int t = firstObjectType; t < numTypes; ++t)
            if (const RiftType* type = getType(t); type && type->techBit == bit)
            {
                level += type->levelIndex + 1;
                // Several types may share a technology bit; stopping at the first counts the bit
                // once.
                break;
            }
    }
    return level;
}

void CoreData::setTechBit(int index, int value)
{
    // The index check also keeps the shift below inside the 32 bits of the word.
    if (!MX_ASSERT_TEXT(value == 0 || value == 1, "value == 0 || value == 1") ||
        !MX_ASSERT_TEXT(index >= 0 && index < 32, "techBitIndex >= 0 && techBitIndex < 32"))
        return;
    if (value)
        techBits |= 1u << index;
    else
        techBits &= ~(1u << index);
}

bool CoreData::hasTechBit(int index) const
{
    if (!MX_ASSERT_TEXT(index >= 0 && index < 32, "techBitIndex >= 0 && techBitIndex < 32"))
        return false;
    return (techBits & (1u << index)) != 0;
}

// --- requests ---------------------------------------------------------------------------

void sendChalPlayerState(uint32_t subId, uint32_t state)
{
    uint8_t buffer[MxChalPlayerState::FIXED_SIZE];
    MxChalPlayerState mx(buffer, sizeof buffer);
    mx.subscriberId(static_cast<int32_t>(subId));
    mx.chalFlags(state);
    sendToTransceiver(CHALLENGE_SERVER_ID, mx.packet());
}

void sendChalSailPos(float x, float y)
{
    // An infinite or NaN coordinate is neither sent nor stored.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    sendMove(x, y, 0, 0);
    if (ChalPlayer* me = myChalPlayer())
    {
        me->pos[0] = x;
        me->pos[1] = y;
        placeMyIsland(*me);
    }
}

void sendChalJoinBattle(int code)
{
    // The code packs both numbers: 0x0305 is battle 3, slot 5. The masks keep both from being
    // negative, so the slot needs only an upper check.
    const int battle = (code >> 8) & 0xFF, slot = code & 0xFF;
    // Only a slot of a battle the lobby holds can be asked for.
    if (!getChalBattle(battle) || slot >= MAX_PLAYER_PER_BATTLE)
    {
        trace(9, "sendChalJoinBattle: battle %d slot %d is outside the lobby's tables\n", battle, slot);
        return;
    }
    ChalPlayer* me = myChalPlayer();
    // The position depends on the local player's picture. When that player is not known yet, the
    // request still goes out, with a default point.
    BoardCoord at = me ? chalSlotPosition(battle, slot, *me) : BoardCoord{};
    if (me)
    {
        me->pos[0] = at.x;
        me->pos[1] = at.y;
    }
    sendMove(at.x, at.y, battle, slot);
    if (me)
        placeMyIsland(*me);
}

void sailToZone(int zone)
{
    // The state word goes out before the position, and also when no zone record matches; in that
    // case no move follows.
    sendChalPlayerState(static_cast<uint32_t>(mySubId), CHAL_STATE_TO_ZONE);
    for (int i = 1; i < NUM_ZONE_RECORDS; ++i)
        if (zoneTable[i].zoneId == zone && zone > 0)
        {
            sendChalSailPos(zoneTable[i].pos[0], zoneTable[i].pos[1]);
            return;
        }
}

void sendChalBattleOptions(int battle, const uint8_t* bytes, int length)
{
    // At most 159 bytes pass, so the data always fits behind the fixed part of the buffer. A
    // length of 0 is still sent.
    if (!bytes || length < 0 || length >= CHAL_OPTION_BYTES)
        return;
    uint8_t buffer[MxBattleOptions::FIXED_SIZE + CHAL_OPTION_BYTES];
    MxBattleOptions mx(buffer, sizeof buffer);
    mx.battleId(static_cast<uint8_t>(battle));
    mx.dataPut(bytes, length);
    sendToTransceiver(CHALLENGE_SERVER_ID, mx.packet());
}

void sendChalBattleUpdate(int battle, const char* text, int value)
{
    if (!MX_ASSERT_TEXT(battle >= -1 && battle < CL_NUM_CHAL_BATTLES,
                        "battleId >= -1 && battleId < CL_NUM_CHAL_BATTLES"))
        return;
    const ChalPlayer* me = myChalPlayer();
    // With no local record, -1 stays as it is and the test below refuses it.
    if (battle == -1 && me)
        battle = static_cast<int>(me->battle);
    if (!me || me->battle == 0 || static_cast<int>(me->battle) != battle || !(me->flags & CPF_MASTER))
    {
        showTell("MayNotBattleUpdate");
        return;
    }
    // Tested after the permission check, so anyone but the master gets the tell even with a null
    // text.
    if (!text)
        return;
    // Cuts the text to 40 characters plus the NUL, which is also the room the packet buffer
    // reserves for it.
    char kept[DESCRIPTION_SENT + 1];
    std::snprintf(kept, sizeof kept, "%s", text);
    uint8_t buffer[MxChalBattleUpdate::FIXED_SIZE + sizeof kept];
    MxChalBattleUpdate mx(buffer, sizeof buffer);
    mx.battleId(static_cast<uint8_t>(battle));
    mx.value(value);
    mx.descriptionText(kept);
    sendToTransceiver(CHALLENGE_SERVER_ID, mx.packet());
}

bool lookupChallengePlayer(PlayerIdent& ident)
{
    for (const ChalPlayer& p : CS.chalPlayer)
    {
        if (!p.isValid())
            continue;
        // A nonzero subscriber id decides alone; the name, compared without regard to case, counts
        // only when that id is 0. An identity with neither matches nobody and is left unchanged.
        const bool bySub = ident.subId != 0 && p.subId == static_cast<uint32_t>(ident.subId);
        const bool byName = ident.subId == 0 && ident.name[0] && strcasecmp(ident.name, p.handle) == 0;
        if (!bySub && !byName)
            continue;
        ident.subId = static_cast<int32_t>(p.subId);
        // The name is replaced by the record's own spelling, even after a match by name.
        std::snprintf(ident.name, sizeof ident.name, "%s", p.handle);
        ident.playerId = static_cast<int32_t>(p.id);
        return true;
    }
    return false;
}
