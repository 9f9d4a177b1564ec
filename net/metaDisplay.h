/// @file The meta world display as the rest of the program sees it: the lobby's zones,
/// battles and players as islands, their name tags, and the effects the lobby plays.
#pragma once

class Image;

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
