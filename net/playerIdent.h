/// @file Identities: any one of player id, subscriber id, name or IPv4 address turned
/// into the others, and the generator of new subscriber ids.
#pragma once

#include <cstdint>

/// What is known of one person; the keys not known are 0 or empty.
struct PlayerIdent
{
    int32_t playerId = 0;
    int32_t subId = 0;
    char name[40] = {};
    uint32_t ip = 0;  ///< IPv4 in network order as the address text gives it
    int32_t mode = 0; ///< kept, not consulted

    /// Completes the record from the keys that are set: the local player, then the
    /// battle's records, the lobby's players and the contacts. Answers 1 when the
    /// subscriber id and the name are known.
    int resolve();
};

/// The IPv4 value of "127.0.0.1".
uint32_t loopbackIp();

/// The name of the person into dst (40 bytes), "SOMEONE" when nothing matches.
void nameFromSubId(char* dst, int subId);
void nameFromPlayerId(char* dst, int playerId);
void nameFromIp(char* dst, uint32_t ip);
/// The IPv4 address, 0 when nothing matches.
uint32_t ipFromPlayerId(int playerId);
uint32_t ipFromSubId(int subId);
uint32_t ipFromName(const char* name);
/// The subscriber id, 0 when nothing matches.
int subIdFromPlayerId(int playerId);
int subIdFromName(const char* name);
/// The player id, 0 when nothing matches.
int playerIdFromSubId(int subId);
int playerIdFromName(const char* name);

/// A new random subscriber id above 64 of 27 bits; -1 after 16 draws that all failed
/// (traced).
int generateSubId();
