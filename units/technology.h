/// @file Technologies held by players, as the commands reach them.
#pragma once

/// Announces a new technology of that type.
void onGetTechnology(int typeNum);
/// The local player's technology menu.
void showTechnologyMenu();
/// The command CheatAllTechnology.
void giveAllTechnologies(int theme);
