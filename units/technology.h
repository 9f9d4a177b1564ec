/// @file Technologies held by players, as the commands reach them.
#pragma once

/// Gives the local player the technology of that type when it lacks it.
void giveTechnology(int typeNum);
/// Announces a new technology of that type.
void onGetTechnology(int typeNum);
/// The local player's technology menu.
void showTechnologyMenu();
/// The command CheatAllTechnology.
void giveAllTechnologies(int theme);
