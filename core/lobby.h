/// @file The metamap half of the state machine as the rest of the program calls it:
/// the zone table, the packets sent to the root and challenge servers, the LAN search
/// and the lobby monitor.
#pragma once

#include <cstdint>

struct Terr;

/// The lobby's zone records: record 0 stays unchanged, 1..n come from the welcome packet.
constexpr int NUM_ZONE_RECORDS = 51;
struct ZoneRecord
{
    int32_t zoneId;
    int32_t values[2];
    int32_t friendSubIds[16];
    int32_t spare[6];
};
static_assert(sizeof(ZoneRecord) == 100);
extern ZoneRecord zoneTable[NUM_ZONE_RECORDS];

/// The root hello (packet 22) on a connection (root 10 or challenge 11).
void sendRootHello(int connection);
/// The challenge login (packet 28) with the zone and the territory taken down.
void sendChalLogin(int zone, const Terr& territory);
/// The command LaunchRootServer: 1 launches now, 0 postpones, 2 leaves the battle.
void launchRootServerChoice(int choice);
/// The entry work of the LAN search states (S_META_FIND_SERVER ... S_META_AWAITING_LAUNCH_SERVER).
void enterLanSearchState(int state);
/// The lobby monitor's memory of the battle being joined, back to none.
void resetBattleJoinTracking();
/// The lobby monitor: brings the players of a challenge battle together on its master.
void runBattleJoinMonitor();

/// The battle options (16 bytes) that the game server sends at login.
constexpr int BATTLE_OPTION_BYTES = 16;
const uint8_t* globalBattleOptionBytes();
/// Takes at most 16 bytes of options as the battle's.
void applyBattleOptions(const uint8_t* data, int length);
