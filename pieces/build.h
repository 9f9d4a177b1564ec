/// @file Building pieces from menus: the build entries a priest offers, the ghost of a
/// type put on the pointer, and the scrap request.
#pragma once

#include <string>

// The local player's five last lay positions, which the lay handler moves down, are the
// command handler's (core/UserInput.h).

/// The value of a build entry and of the command BuildFortPiece: type high, builder low.
inline int buildValue(int typeNum, int sid)
{
    return static_cast<int>((static_cast<unsigned>(typeNum) << 16) | (static_cast<unsigned>(sid) & 0xFFFF));
}
/// Adds the entry that builds the type to the menu under construction, with its price
/// (red when the player cannot pay it); nothing for a type this battle does not allow.
void addBuildMenuEntry(int typeNum, int disabled, int sid);
/// The label addBuildMenuEntry gives the type.
std::string buildEntryLabel(int typeNum);
/// Puts a ghost of the type on the pointer, unless the player lacks its theme or money;
/// the money leaves on the drop. A type or builder that is not one is traced and ignored.
void buildFortPiece(int typeNum, int sid);
/// Asks the game server to destroy the squid with those pop flags.
void requestScrap(int sid, int popFlags);
