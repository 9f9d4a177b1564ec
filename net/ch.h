/// @file The challenge lobby's mirror: the players and battles the root server announces,
/// the layout numbers of the meta world, the local player's requests to the root server
/// and the queries the rest of the program asks of the lobby.
#pragma once

#include "display/Image.h"
#include "net/Player.h"
#include "world/ChunkMap.h"

#include <cstdint>

struct PlayerIdent;
struct MxPacket;

/// The lobby's tables: players 1..39 and battles 1..9 (record 0 of each is never used),
/// eight player slots a battle.
constexpr int CL_NUM_CHAL_PLAYERS = 40;
constexpr int CL_NUM_CHAL_BATTLES = 10;
constexpr int MAX_PLAYER_PER_BATTLE = 8;
/// Option bytes a battle record holds, and the description's characters with its NUL.
constexpr int CHAL_OPTION_BYTES = 160;
constexpr int CHAL_DESCRIPTION_SIZE = 42;
constexpr int CHAL_HANDLE_SIZE = 40;
constexpr int CHAL_TAG_TEXT_SIZE = 120;

/// Challenge player flags.
constexpr uint32_t CPF_VALID = 0x1;
constexpr uint32_t CPF_READY = 0x2;
constexpr uint32_t CPF_MASTER = 0x4;               ///< the master of its battle
constexpr uint32_t CPF_KICKED = 0x8;               ///< in an update only: kicked off its slot
constexpr uint32_t CPF_RISE_AWAY = 0x20;           ///< with 0x80: its island rises away when it leaves
constexpr uint32_t CPF_NO_RISE_IN = 0x40;          ///< in an arrival only: shown at once
constexpr uint32_t CPF_RISE_AWAY_TOO = 0x80;
constexpr uint32_t CPF_DEMO = 0x100;
constexpr uint32_t CPF_FAILED_DIAGS = 0x800;
constexpr uint32_t CPF_BETA = 0x1000;
constexpr uint32_t CPF_CONNECTED_TO_MASTER = 0x2000; ///< connected to its battle's game host

/// State words of the player state packet (31) beside the sender's own flags word.
constexpr uint32_t CHAL_STATE_KICK_OFF = 8;
constexpr uint32_t CHAL_STATE_START_BATTLE = 18;
constexpr uint32_t CHAL_STATE_TO_ZONE = 128;

/// The program's version as the lobby compares it.
constexpr int CHAL_VERSION_MAJOR = 10;
constexpr int CHAL_VERSION_MINOR = 37;
constexpr int CHAL_OLDEST_MINOR = 32;

/// A battle being gathered in the lobby.
struct ChalBattle
{
    uint32_t flags = 0; ///< bit 0 valid
    int32_t id = 0;
    Terr islandEntry;
    float pos[2] = {};
    int32_t maxMinVersion = -1; ///< the highest oldest-compatible version of its players
    int32_t minVersion = 256;   ///< the lowest version of its players
    int32_t sid = 0;            ///< its battleIsland squid
    Image image;
    uint32_t playerIds[MAX_PLAYER_PER_BATTLE] = {}; ///< 0: free
    uint8_t optionLen = 0;
    uint8_t options[CHAL_OPTION_BYTES] = {};
    char description[CHAL_DESCRIPTION_SIZE] = {};

    bool isValid() const { return flags & 1; }
    int countFreeSlots() const;
    /// Whether a player of version 37 that battles back to 32 could join its players.
    bool isIncompatible() const;
    /// Whether any slot is taken (the version range then means something).
    bool hasVersionRange() const { return maxMinVersion >= 0 && minVersion < 256; }
};

/// A player present in the lobby.
struct ChalPlayer
{
    uint32_t id = 0;
    uint32_t subId = 0;
    char handle[CHAL_HANDLE_SIZE] = {};
    Terr homeIsland;
    CoreData coreData;
    uint32_t flags = 0;
    float pos[2] = {};
    uint32_t battle = 0; ///< 0: in no battle
    uint32_t slot = 0;   ///< 0..7 in that battle
    uint32_t language = 0;
    uint16_t versionMajor = 0;
    uint16_t version = 0;
    uint16_t minVersion = 0;
    int32_t sid = 0; ///< its playerIsland squid
    Image image;     ///< the home island's picture
    int32_t tagHandle = 0;
    char tagText[CHAL_TAG_TEXT_SIZE] = {};
    char address[40] = {};

    bool isValid() const { return flags & CPF_VALID; }
};

/// Where the meta world's zone rings lie, in tiles.
struct MetaLayout
{
    float centre[2] = {};
    float radius[2] = {};
    bool fromServer = false; ///< a layout packet with a centre and a radius is in force
    float board[2] = {};     ///< the meta board's size in tiles from the layout packet (0: none yet)
};

/// The mirror itself.
struct ChalState
{
    ChalBattle battles[CL_NUM_CHAL_BATTLES];
    ChalPlayer chalPlayer[CL_NUM_CHAL_PLAYERS];
    MetaLayout layout;

    /// The handle of a valid record, "" for any other id.
    const char* getHandle(int playerId) const;
    /// The first valid record of the subscriber id; null when none.
    ChalPlayer* findBySubId(uint32_t subId);
};
extern ChalState CS;

/// The battle slots' geometry: a direction, a fraction of the player's picture and the
/// frame index of the slot's anchor and marker.
struct ChalSlotGeometry
{
    float dx, dy;
    float fx, fy;
    int frame;
};
extern const ChalSlotGeometry chalSlotGeometry[MAX_PLAYER_PER_BATTLE];

/// The lobby's records; null for an index outside 1..39 (players) or 1..9 (battles).
ChalPlayer* getChalPlayer(int index);
ChalBattle* getChalBattle(int battle);
/// The local player's challenge player index (0 until the root server announced it).
int myChalPlayerId();
void setMyChalPlayerId(int index);
/// The local player's record once announced, else null.
ChalPlayer* myChalPlayer();
/// Both tables emptied at once (no animations; the squids are the meta display's).
void clearChalTables();
/// The layout numbers back to the defaults around (79.6, 66.6) with radii 34.6 and 26.6.
void resetMetaLayout();

/// The root server's lobby packets applied to the mirror. Ids outside the tables,
/// duplicates, records that are missing and over-long data are traced and ignored.
void handleChalPlayerAdd(MxPacket* packet);
void handleChalPlayerDel(MxPacket* packet);
void handleChalPlayerUpdate(MxPacket* packet);
void handleChalBattleAdd(MxPacket* packet);
void handleChalBattleDel(MxPacket* packet);
void handleChalJoinRefused(MxPacket* packet);
void handleChalBattleOptions(MxPacket* packet);
void handleChatBattleUpdate(MxPacket* packet);
/// The layout packet (38): a centre and one or two ring radii.
void handleChalZoneInfo(MxPacket* packet);
/// The lobby's views are drawn again: the meta display's layout and the status panel.
void refreshLobby();

/// Clears the lobby state (each entry into metamap mode).
void resetChallengeState();
/// The lobby's connection mark and whether it takes input.
void setLobbyConnected(int connected, int inputAllowed);
/// The lobby's current zone (the one logged into; it is not drawn as an island).
void setLobbyZone(int zone);
int lobbyZone();
/// Whether the lobby announced the local player (set by its arrival, cleared with a reset).
bool lobbyAnnounced();
void forgetLobbyAnnounced();
/// In metamap mode, with the local player known: whether its challenge player sits in
/// a battle.
bool inChalBattle();
/// The number of empty player slots among a challenge battle's 8 (8 for no battle).
int chalBattleFreeSlots(int battle);
/// Recomputes a battle's version range from its slot holders.
void computeChalVersionRange(int battle);
/// The board point of a slot of a battle for a player's picture; the battle's position
/// for ids outside the tables.
BoardCoord chalSlotPosition(int battle, int slot, const ChalPlayer& player);
/// For a network game, the core record table's entries of the local battle's players.
void copyChalCoreRecords();

/// Requests to the root server (connection 11).
/// Sails to the zone's position after telling the root server (state word 128).
void sailToZone(int zone);
/// Joins battle (code >> 8) & 0xFF at slot code & 0xFF; a slot or battle outside the
/// tables sends nothing.
void sendChalJoinBattle(int code);
/// Sends the local player's sail position.
void sendChalSailPos(float x, float y);
/// The master's options of a battle; nothing for 160 bytes or more.
void sendChalBattleOptions(int battle, const uint8_t* bytes, int length);
/// The master's description of a battle (-1: the local player's); refused with the tell
/// "MayNotBattleUpdate" for anyone but the battle's master.
void sendChalBattleUpdate(int battle, const char* text, int value);
/// Sends the player state packet (31) with a subscriber id and a state word.
void sendChalPlayerState(uint32_t subId, uint32_t state);
/// Completes an identity from the lobby's challenge players that match its subscriber
/// id or name; answers whether one matched.
bool lookupChallengePlayer(PlayerIdent& ident);
