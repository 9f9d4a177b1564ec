/// @file Ambient sounds of the sky world: a distant thunder with a cloud flash, an
/// eagle or a whale, one every two minutes.
#pragma once

/// Every game frame: plays the next ambient sound once it is due.
void ambientSoundTimer();
/// Brings the next ambient sound to 10 seconds from now (a game state begins).
void scheduleAmbientSoundSoon();
/// When the next ambient sound is due (seconds of now()).
double nextAmbientSoundTime();
/// The last choice: 0 thunder, 1 eagle, 2 whale; -1 before the first.
int lastAmbientSound();
