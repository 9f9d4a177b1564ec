/// @file The nine player records (ids 0..8, 0 the neutral player), the local player and
/// its core data.
#pragma once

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

/// Player flags (`Player::flags`).
constexpr uint32_t PF_LOGGED_IN = 0x001;      ///< connected and logged in
constexpr uint32_t PF_EVER_LOGGED_IN = 0x002; ///< logged in at some time in this battle
constexpr uint32_t PF_BATTLE_STARTED = 0x004; ///< the player's client reported its battle started
constexpr uint32_t PF_HOST = 0x008;           ///< the battle's host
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
    bool operator==(const CoreData&) const = default;
};

/// A player record: the fields the rest of the program reads so far.
struct Player
{
    char name[32] = {};
    int32_t subId = INVALID_SUBSCRIBER_ID;
    char address[32] = {}; ///< host, or host and port joined by a colon
    uint32_t flags = 0;
    uint32_t allyMask = 0; ///< bit i: allied with player i
    CoreData coreData;
    int32_t island = PLAYER_NO_ISLAND; ///< the home island's id
    int32_t homeSquids[2] = {};        ///< the player's two home squids in the meta world
    int32_t mySid = 0;                 ///< the player's squid (0 none)

    bool isAlly(int playerId) const;
};

/// The record of ids 0..8; null for any other id.
Player* getPlayer(int playerId);

/// Frees and rebuilds the nine player records; once at start-up and when a mode ends.
void initPlayers();
/// For every record: its squid forgotten, its sid list emptied.
void resetPlayers();
/// The local player's id (0 until known).
int myPlayerId();
/// Sets the local player id and its template index; an id other than 0 makes it known,
/// 0 makes the local core data unknown.
void setMyPlayerId(int playerId, int templateIndex);
/// The local player's core data: that of its record.
CoreData* myCoreData();
/// Set when the local player's core data is known (a template's "CoreData" chunk).
extern int coreDataKnown;
/// Remembers a restored player's core data with its subscriber id.
void setPlayerCoreRecord(int playerId, int subId, const CoreData& coreData);
/// The local names of the players ("Human Player", "Player", "Computer #%d").
void setDefaultPlayerNames();
/// Creates the player's squid; answers its sid (0 when none could be made).
int createPlayerSquid(int playerId);
/// The local player's squid, 0 while the local player id is not known.
int getMySid();
/// A random 27-bit subscriber id above 64.
int generateSubId();
/// 1 when player 1..8 has the logged-in flag, else 0.
int isLoggedIn(int playerId);
/// The lists of factory and vortex sids of a player.
void addPlayerSquid(int playerId, int sid);
void removePlayerSquid(int playerId, int sid);
/// The player's squid of a type on the graph under (x, y), the nearest one; 0 when none.
int findPlayerSquidOnIsland(int playerId, int typeNum, float x, float y);
/// What findPlayerSquidOnIsland answers when set; for tests until the lists are kept.
extern int (*standInPlayerSquidFinder)(int playerId, int typeNum, float x, float y);
/// Copies the player's name into dst (40 bytes), "SOMEONE" when unknown.
void nameFromPlayerId(char* dst, int playerId);
/// Sends the local player's draw offer to the game server.
void offerDraw();
/// In a network battle, applies and clears the local player's pending reward.
void applyMyPendingReward();
/// Clears the player's temple and altar sids.
void clearTempleSids(int playerId);
