/// @file Island tiles and their stalactites, the island dropper with its packet, and the
/// removal of markers that lost their tile.
#pragma once

#include <cstdint>

#include "world/MainSquid.h"

class MuxletStream;
struct MxPacket;

/// Pop flag of a quiet drop: no falling pieces, no sound, no bridge falls.
inline constexpr int pfQUIET_DROP = 0x1000;

/// A piece of land in its owner's colour.
class IslandTile : public MainSquid
{
public:
    void onDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override {}
    void setOwner(int playerId) override;
};

/// The stalactite under an island tile.
class IslandStalag : public MainSquid
{
public:
    void onWatchedEvent(int watchedSid, int dependFormSid) override {}
    void setOwner(int playerId) override;
};

/// Frame of an island tile of the player: its colour slot - 1 in battle, else 8.
int getIslandTileFrame(int player);
/// Orientation letter of the noIsland marker on tile (x, y), else 0.
int getNoIslandLetterAt(int x, int y);
/// Removes the provisional client copies of a piece laid at (x, y): per canon cell the
/// first Abstract client squid on it (of that type where the server's authority is).
void destroyFootprintSquids(int typeNum, float x, float y, int frameOrCanon, int rotation, int owner);
/// Lets the island tile at (x, y) of the owner fall with its stalactite, banner and markers.
void dropIsland(float x, float y, int popFlags, int owner);
/// On a hosting server: draws the archipelago's land share (archipelagoPercent), which
/// travels to the clients with the archipelago, from the program-wide generator.
void drawArchipelagoVariation();
/// Packet 53: taken only from the game server's connection, and never on the server.
void handleDropIslandPacket(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Writes the island drop record (MxDropIsland, 20 bytes) into out.
void writeDropIslandRecord(uint8_t* out, float x, float y, int popFlags, int owner);
/// Removes every noIsland marker that no island tile covers, then rebuilds the graphs.
void killAllIslands();
/// Registers the classes of island tiles and stalactites.
void registerIslandTileClasses();
