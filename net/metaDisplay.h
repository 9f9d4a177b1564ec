/// @file The meta world display as the rest of the program sees it: the lobby's zones,
/// battles and players as islands, their name tags, and the effects the lobby plays.
#pragma once

#include "world/BoardCoord.h"

#include <cstdint>

class Image;
class MainSquid;
struct MetaLayout;

/// The zones lie on two rings.
inline constexpr int CL_NUM_ZONE_RINGS = 2;
/// Set to centre the view on the local player at the next full layout.
extern int metaCenterRequest;

/// Where the full layout puts the zones: the centre, and each ring's zone count and radius.
struct ZoneRings
{
    float centre[2] = {};
    int count[CL_NUM_ZONE_RINGS] = {};
    float radius[CL_NUM_ZONE_RINGS] = {};
};
/// The zones a ring of that radius holds for islands of that size: int(pi / asin(s / R)),
/// and 1 for a ring too small for one island or of no radius.
int zoneRingCapacity(float islandSize, float radius);
/// The rings for a number of zones: the layout's centre and radii when the root server
/// sent them, else the board's middle and radius 22 (60 each in parallax mode). Zones
/// beyond both rings' room go on the outer one.
ZoneRings layoutZoneRings(int zones, float islandSize, const MetaLayout& layout, float boardW, float boardH,
                          bool withParallax);
/// The board point (x, y) at a height through the camera: the point it shows at. The
/// scale and the clipped mark go into the squid; clipped is also set when the scale is
/// not the natural one. With divide in parallax mode the scale is taken relative to the
/// reference projection.
BoardCoord projectMetaSquid(MainSquid& s, float x, float y, float height, bool& clipped, bool divide);
/// A meta squid's 16.16 scale (0 stored means 1.0), its clipped mark, and whether it
/// shows at its natural size (0, or 0.9 .. 1.1).
int32_t metaSquidScale(const MainSquid& s);
bool metaSquidClipped(const MainSquid& s);
bool metaSquidAtNormalScale(const MainSquid& s);
/// The factories of the player, battle and zone island squids.
void registerMetaSquidClasses();
/// Every gump attached to the squid invalidated.
void invalidateAttachedGumps(int sid);
/// One record's squid destroyed (its tag and labels with it) and forgotten.
void clearChalPlayerSquid(int playerId);
void clearChalBattleSquid(int battleId);
void clearZoneSquids();
/// 100 outside metamap mode or without games, else the share of games completed.
int getReliability(int playerId);

/// Kills the meta display's squids.
void clearMetaSquids();
/// Refreshes the meta display, and the islands of its players.
void updateMetaDisplay();
void updateMetaPlayerIslands();
/// Kills the display squid of one lobby zone (0..50) and forgets it.
void clearZoneSquid(int zone);
/// The meta squid of the local challenge player in metamap mode; 0 while the local
/// player id is unset.
int getMyMetaSquid();
/// Passes the command FortChanged through the gump tree to the first gump that takes it.
void notifyFortChanged();
/// Shows the information tell of a player by subscriber id.
void showPlayerInfo(int subId);
/// The picture of a meta display island: of the challenge battle record index for a
/// battleIsland squid, of the player island record index for a playerIsland squid;
/// null when there is none.
const Image* metaIslandImage(int typeNum, int index);

/// A lobby player's island shown again: bit 0 of what projects it, bit 2 rebuilds its
/// name tag's text, bits 1 and 2 place the tag (-1: all). Nothing for an invalid record.
void updateChalPlayerSquid(int playerId, int what);
/// A lobby battle's island projected again.
void updateChalBattleSquid(int battleId);
/// The name tag of a lobby player's island: made hidden, and killed before the island goes.
void createChalPlayerTag(int playerId);
void killChalPlayerTag(int playerId);
/// The explosion at a battle slot whose player was kicked off.
void showKickOff(int battleId, int slot);
/// The menu of a click on a player's island (or name) at a screen point: the local
/// player's own menu, or the player menu of another.
void showPlayerMenu(int playerId, int x, int y);
/// Every island comes down as the camera rises into the lobby.
void lowerAllIslands();
