/// @file The metamap half of the state machine as the rest of the program calls it:
/// the zone table, the packets sent to the root and challenge servers, the LAN search
/// and the lobby monitor.
#pragma once

#include <cstdint>

class MuxletStream;
struct MxPacket;
struct Terr;

/// The lobby's zone records: record 0 stays unchanged, 1..n come from the welcome packet.
constexpr int NUM_ZONE_RECORDS = 51;
constexpr int ZONE_FRIENDS = 16;
struct ZoneRecord
{
    int32_t zoneId;    ///< 0 or less: no zone
    int32_t values[2]; ///< the player count and the average level
    int32_t friendSubIds[ZONE_FRIENDS];
    int32_t sid;       ///< the zone's challengeIsland squid of the meta display, 0 none
    float pos[2];      ///< where the meta display's ring put it, in tiles
    int32_t spare[3];
};
static_assert(sizeof(ZoneRecord) == 100);
extern ZoneRecord zoneTable[NUM_ZONE_RECORDS];

/// The longest root server entry the welcome may add.
constexpr int MAX_ROOT_SERVER_ENTRY = 255;

/// Connects the challenge (11) or root (10) connection to "host:port" or a bare host
/// on "rootServerBasePort"; a non-zero port overrides either. Answers 1 when started.
int connectRootServer(const char* address, int port, bool challenge);
/// Whether a meta server's version may be played with (tells the player when not).
bool checkMetaVersion(int major, int minor);
/// The root hello (packet 22) on a connection (root 10 or challenge 11).
void sendRootHello(int connection);
/// The challenge login (packet 28) with the zone and the territory taken down.
void sendChalLogin(int zone, const Terr& territory);
/// The command LaunchRootServer: 1 launches now, 0 postpones, 2 leaves the battle.
void launchRootServerChoice(int choice);
/// The entry work of the LAN search states (S_META_FIND_SERVER ... S_META_AWAITING_LAUNCH_SERVER).
void enterLanSearchState(int state);
/// This machine's LAN query id (0 until a search starts).
uint32_t lanQueryId();
/// Opens the broadcast connection, draws a new query id and sends the first query.
void startLanSearch();
/// The LAN query (packet 102) as a broadcast on "rootServerBroadcastPort".
void sendLanQuery();

/// The lobby monitor's memory of the battle being joined, back to none.
void resetBattleJoinTracking();
/// The lobby monitor: brings the players of a challenge battle together on its master.
void runBattleJoinMonitor();
/// The master of the local challenge player's battle (its challenge player index), -1
/// when it sits in no battle or the battle has no master.
int findBattleMaster();
/// The local challenge player is connected to its battle's game host (packet 31).
void sendJoinedState();
/// The join request (packet 124) to the master over connection 9.
void sendBattleJoin();

/// The battle options (16 bytes) that the game server sends at login.
constexpr int BATTLE_OPTION_BYTES = 16;
const uint8_t* globalBattleOptionBytes();
/// Takes at most 16 bytes of options as the battle's: the battle radius, which is also
/// the batteries' range, and the kill refund follow them.
void applyBattleOptions(const uint8_t* data, int length);
/// The battle radius (14, 22 or 30 tiles by option byte 3) and its square.
float battleRadius();
float battleRadiusSquared();
/// Recomputes the radius from the options.
void updateClampedScale();

// Packet handlers (registered in net/packets.cpp).
/// Packet 11 answered with packet 12 and this program's version (`answerVersionQuery`).
void handleVersionQuery(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleChalWelcome(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleChalLoginReply(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleChalStatePacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleChalWorldSize(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleLanQuery(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBattleOptionsPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleTechnologyList(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleChalPlayerAddress(int transceiverId, MuxletStream* stream, MxPacket* packet);
void handleBattleJoin(int transceiverId, MuxletStream* stream, MxPacket* packet);
