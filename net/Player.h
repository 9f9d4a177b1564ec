/// @file The nine player records (ids 0..8, 0 the neutral player), the local player and
/// its core data, the alliance table, the counts over the records and the player
/// squid's learnt types.
#pragma once

#include "world/BoardCoord.h"

#include <cstdint>

/// Player id 0: no player; 1..8 the battle's players (FIRST_REAL_PLAYER..LAST_REAL_PLAYER,
/// the connection ids of net/mxtrans.h).
constexpr int INVALID_PLAYER_ID = 0;
/// Subscriber id 0: the slot is unassigned.
constexpr int INVALID_SUBSCRIBER_ID = 0;
/// Player records: ids 0..8.
constexpr int MAX_PLAYERS = 9;
/// The island id of a player without an island.
constexpr int PLAYER_NO_ISLAND = 127;
/// Sids a record keeps of the squids that other code tracks per player.
constexpr int PLAYER_SID_CAPACITY = 30;
/// Learnt types collected from one list at most.
constexpr int MAX_LEARNT_FROM_LIST = 40;

/// Player flags (`Player::flags`).
constexpr uint32_t PF_LOGGED_IN = 0x001;      ///< connected and logged in
constexpr uint32_t PF_EVER_LOGGED_IN = 0x002; ///< logged in at some time in this battle
constexpr uint32_t PF_BATTLE_STARTED = 0x004; ///< the player's client reported its battle started
constexpr uint32_t PF_HOST = 0x008;           ///< the battle's host
constexpr uint32_t PF_HOST_RECONNECTED = 0x010; ///< with PF_HOST: the host reconnected to itself
constexpr uint32_t PF_IS_AI = 0x020;          ///< a computer player
constexpr uint32_t PF_READY = 0x040;
constexpr uint32_t PF_DRAW_OFFERED = 0x080;
constexpr uint32_t PF_GONE = 0x100;           ///< its player squid was destroyed or its connection ended
constexpr uint32_t PF_NOT_SERVER = 0x200;     ///< not eligible as the next game server

/// Bytes of a `CoreData` in memory, packets and fort files.
inline constexpr int CORE_DATA_BYTES = 10;

/// A player's persistent record of games, rank, dais level and technologies.
struct CoreData
{
    uint16_t totalGames = 0;
    uint16_t completedGames = 0;
    uint8_t rank = 0;
    uint8_t daisLevel = 0;
    uint32_t techBits = 0; ///< bit b: holds the technology whose type has tech bit b

    /// The 10 bytes, little-endian, field by field.
    void toBytes(uint8_t* out) const;
    void fromBytes(const uint8_t* in);
    /// The player's level from rank and technologies (low byte the level).
    int getLevel() const;
    /// Sets (1) or clears (0) technology bit index (0..31); other values are reported.
    void setTechBit(int index, int value);
    bool hasTechBit(int index) const;
    bool operator==(const CoreData&) const = default;
};

class Ai;

/// A player record.
struct Player
{
    int32_t sids[PLAYER_SID_CAPACITY] = {}; ///< squids of the player that other code tracks
    int32_t sidCount = 0;
    char name[32] = {};
    int32_t subId = INVALID_SUBSCRIBER_ID;
    char address[32] = {}; ///< host, or host and port joined by a colon
    uint32_t flags = 0;
    uint32_t allyMask = 0; ///< bit i: allied with player i
    int32_t loginOrder = 0;            ///< the order in which the game server took the player's fort
    int32_t loginPredictableCount = 0; ///< the predictable-sid counter at that moment
    CoreData coreData;
    int32_t island = PLAYER_NO_ISLAND; ///< the home island's id
    int32_t homeSquids[2] = {};        ///< the player's two home squids in the meta world
    int32_t mySid = 0;                 ///< the player's squid (0 none)
    int32_t pendingReward = 0;         ///< reward waiting for the local player
    uint8_t stateBytes[2] = {};        ///< kept and sent with the player info only
    BoardCoord priestPos{-10000.0f, -10000.0f}; ///< where a held priest is re-created
    Ai* brain = nullptr;   ///< the computer player driving the record, if any

    /// The temple (vortex) and altar (dais) sids with the mirrors the battle end compares;
    /// the setters write both.
    int32_t firstTempleSid = 0, debugFirstTempleSid = 0;
    int32_t inProcessTempleSid = 0, debugInProcessTempleSid = 0;
    int32_t firstAltarSid = 0, debugFirstAltarSid = 0;
    int32_t inProcessAltarSid = 0, debugInProcessAltarSid = 0;
    void setFirstTempleSid(int sid) { firstTempleSid = debugFirstTempleSid = sid; }
    void setInProcessTempleSid(int sid) { inProcessTempleSid = debugInProcessTempleSid = sid; }
    void setFirstAltarSid(int sid) { firstAltarSid = debugFirstAltarSid = sid; }
    void setInProcessAltarSid(int sid) { inProcessAltarSid = debugInProcessAltarSid = sid; }

    bool isAlly(int playerId) const;
    /// Sets or clears the bit (and the table entry), then sends the mask in a network battle.
    void setAlly(int playerId);
    void clearAlly(int playerId);
    /// Sends this record's mask to the game server (network battles only).
    void sendAlliances() const;
    /// The record's id (0..8).
    int getPlayerId() const;
    /// Marks the record a computer player's; a record without a subscriber id gets
    /// 10000 + its id and no address.
    void setBrain(Ai* b);
    /// The chunk rectangle of the player's island in tiles, grown by 4 on every side.
    BoardRect getIslandRect() const;
};

/// The record of ids 0..8; null for any other id.
Player* getPlayer(int playerId);

/// Frees and rebuilds the nine player records; once at start-up and when a mode ends.
void initPlayers();
/// For every record: its squid forgotten, its sid list emptied.
void resetPlayers();
/// The local player's id (0 until known).
int myPlayerId();
/// The index of the local player's template.
int myTemplateIndex();
/// Sets the local player id and its template index; an id other than 0 makes it known,
/// 0 keeps the present core data aside and makes the local core data unknown.
void setMyPlayerId(int playerId, int templateIndex);
/// The local player's core data: its record's, the kept copy in metamap mode.
CoreData* myCoreData();
/// Set when the local player's core data is known (a template's "CoreData" chunk).
extern int coreDataKnown;
/// The core record table: a restored player's core data with its subscriber id.
void setPlayerCoreRecord(int playerId, int subId, const CoreData& coreData);
/// Copies the record table's core data into the record (not in the fort editor); while
/// the host reconnects the dais level stays.
void applyCoreRecord(int playerId);
/// The local names of the players ("Human Player", "Player", "Computer #%d").
void setDefaultPlayerNames();
/// The computer opponents of a local battle in records 2..8.
void setUpComputerOpponents();
/// The local default name ("Player", translated).
const char* localDefaultName();

/// The player's name, an empty text for ids outside 1..8.
const char* playerName(int playerId);
/// 1 when player 1..8 has the logged-in flag, else 0.
int isLoggedIn(int playerId);
/// The record 1..8 with that subscriber id, null when none.
Player* findPlayerBySubId(int subId);
/// The local player's squid, 0 while the local player id is not known.
int getMySid();
int getPlayerSid(int playerId);

/// Counts over the records 1..8 that hold a subscriber id.
int countLoggedInPlayers();
int countEverLoggedInPlayers();
int countAssignedPlayers();
int countReadyPlayers();
int countDefeatedPlayers();
int countDepartedPlayers();
int countAbsentPlayers();
bool allPlayersPresent();
bool allPlayersEverLoggedIn();

/// The per-player sid lists.
void addPlayerSquid(int playerId, int sid);
void removePlayerSquid(int playerId, int sid);
/// The player's squid of a type (one of the type or delivering it; type 0: any) on the
/// graph under (x, y): the only one, else the nearest; 0 when none.
int findPlayerSquidOnIsland(int playerId, int typeNum, float x, float y);
int findNearestSquid(int playerId, int typeNum, float x, float y);
/// Whether a squid of the player's list holds a content form of the type.
bool playerHasContent(int playerId, int typeNum);
/// Clears the player's temple and altar sids.
void clearTempleSids(int playerId);

/// The alliance table: entry (a, i) is bit i of player a's mask.
bool alliedInTable(int a, int i);
/// Stores the mask with the player's own bit in the record and the table, then marks
/// the contacts the local player shares an alliance with.
void setAlliances(int playerId, uint32_t mask);

/// The learnt types: content forms of the player squid.
bool knowsType(int playerId, int typeNum);
void learnType(int playerId, int typeNum);
void forgetAllTypes(int playerId);
/// A ";" list of type names, "all" for every type that is not of genus 10; unknown
/// names are skipped; at most 40 distinct types.
void learnTypes(int playerId, const char* list);
/// Creates the player's squid; answers its sid (0 when none could be made).
int createPlayerSquid(int playerId);

/// In a network battle, applies and clears the local player's pending reward.
void applyMyPendingReward();
