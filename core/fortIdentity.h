/// @file The local player's identity kept with the fort and the configuration, the
/// fort's territory entries, and loading or creating the current fort.
#pragma once

#include <cstdint>

constexpr int NUM_TERRITORIES = 20;
constexpr int invalidTerrId = -1;

/// A territory entry as stored in the fort's territory list (6 bytes).
struct TerrEntry
{
    uint8_t bytes[6] = {};

    int kind() const { return bytes[0] & 0x3F; }
    void setKind(int kind) { bytes[0] = static_cast<uint8_t>((bytes[0] & 0xC0) | (kind & 0x3F)); }
    bool inUse() const { return bytes[1] & 0x1; }
    bool own() const { return bytes[1] & 0x2; }
    bool away() const { return bytes[1] & 0x4; }
    void setFlag(uint8_t bit, bool on) { bytes[1] = static_cast<uint8_t>(on ? bytes[1] | bit : bytes[1] & ~bit); }
    int chunkX() const { return bytes[2] & 0xF; }
    int chunkY() const { return bytes[2] >> 4; }
    void setChunk(int x, int y) { bytes[2] = static_cast<uint8_t>((x & 0xF) | ((y & 0xF) << 4)); }
    int tag() const { return bytes[3]; }
};
static_assert(sizeof(TerrEntry) == 6);

constexpr uint8_t TERR_ENTRY_IN_USE = 0x1;
constexpr uint8_t TERR_ENTRY_OWN = 0x2;
constexpr uint8_t TERR_ENTRY_AWAY = 0x4;
constexpr uint8_t TERR_ENTRY_FRESH = 0x8;

/// Bits of the template's state byte.
constexpr uint8_t FORT_STATE_LOADING = 0x1;
constexpr uint8_t FORT_STATE_IN_BATTLE = 0x2;
constexpr uint8_t FORT_STATE_TERRITORY_AWAY = 0x4;

extern int mySubId;          ///< -1 when none
extern char mySubHandle[64]; ///< also under "fort.mySubHandle"
extern int descendedTerritory;

void setFortSubHandle(int subId, const char* handle);
int renameFortHandle(const char* handle);
void applyRegisteredSubId();
void ensureRegisteredSubId();
/// Opens or creates the current fort; answers 1 when it made a new one.
int loadCurrentFort();
void initNewFort();
void recoverTerritories();
void buildFortIslands(int newFort);
TerrEntry markTerritoryDescended(int terrId);
void descendToChallenge(int terrId);
/// Puts a territory of kind (-1: random 1..20) into the first free entry; answers its
/// index, -1 when all are in use.
int addTerritory(int kind);
void initRandomTag(TerrEntry& entry, int kind);
void buildStarterFort();
void showGreeting();
