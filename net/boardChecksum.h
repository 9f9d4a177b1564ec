/// @file A checksum of the game server's part of the board, over what the verification
/// walk compares, so that the game server and each client can state their board in one
/// number and compare it.
#pragma once

#include <cstdint>

/// FNV-1a over sids FIRST_SERVER_SID..numSquids-1: for every live world squid its sid,
/// type, owner and free, dead and contained flags; for a free sid that keeps a type, its
/// sid and that type. Forms and untyped free sids count for nothing, as in the walk.
uint64_t boardChecksum();
