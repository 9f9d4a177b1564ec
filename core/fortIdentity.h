/// @file The local player's identity kept with the fort and the configuration, the
/// fort's territory entries, and loading or creating the current fort.
#pragma once

#include <cstdint>

#include "world/ChunkMap.h"

constexpr int NUM_TERRITORIES = 20;
constexpr int INVALID_TERR_ID = -1;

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
Terr markTerritoryDescended(int terrId);
void descendToChallenge(int terrId);
/// Puts a territory of kind (-1: random 1..20) into the first free entry; answers its
/// index, -1 when all are in use.
int addTerritory(int kind);
void initRandomTag(Terr& entry, int kind);
void buildStarterFort();
void showGreeting();
