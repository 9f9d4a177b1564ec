/// @file Geysers and buried items: the host's per-frame spawner and the geysers' budget.
#pragma once

/// Once per game frame: the geyser and buried-item spawner of the host.
void updateGeysers();
/// Adds to the budget that pays for new geysers.
void addGeyserBudget(int amount);
/// What the budget received (for tests until the geysers land).
extern int standInGeyserBudget;
/// Creates the battle's initial geysers.
void createInitialGeysers();
/// The budget that pays for new geysers.
int getGeyserBudget();
/// The budget as the game server tells it at login.
void setGeyserBudget(int amount);
