/// @file The program-wide debug flags, the packet that copies seven of them from the
/// game server to a player who logs in, and the recursive squid dump of the trace.
#pragma once

#include <cstdint>

class MuxletStream;
struct MxPacket;

/// The seven flags that packet 50 carries, in its order. Nothing but that packet changes
/// them, so the game server and every player hold the values given here.
extern int32_t debugGeneratorTimer; ///< read by the combat gump (1)
extern int32_t debugHackMove;       ///< read by the placement test (0)
extern int32_t debugNoDamage;       ///< while set, damage does nothing (0)
extern int32_t shootMyFriends;      ///< guns also aim at their own and allied pieces (0)
extern int32_t debugFillAmount;     ///< energy given to every graph; 0 = off
extern int32_t combatGumpColumns;   ///< 1
extern int32_t combatGumpRows;      ///< 8

/// Packet 50 with the seven flags to connection to.
void sendDebugFlags(int to);
/// Packet 50 from the game server: the seven flags take its values.
void handleDebugFlags(int transceiverId, MuxletStream* stream, MxPacket* packet);

/// Nesting below which dumpSid no longer descends into contained squids.
inline constexpr int MAX_SID_DUMP_DEPTH = 20;

/// The squid's dump into the trace (level 29), then, indented by 3 more, every squid
/// of its contained list the same way and "END" with its sid; "sid %d is free" for a
/// free entry, nothing for sid 0. A list that runs into a free entry, a sid outside the
/// table or a squid already dumped ends there with a trace line, so a damaged list
/// cannot loop.
void dumpSid(int sid);
