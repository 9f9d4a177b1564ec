/// @file The meta world display as the rest of the program sees it.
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
