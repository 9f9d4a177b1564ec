/// @file The colour lists that effects of one kind share, each built from ramps of the
/// analysed start-up palette on first use and kept for the rest of the run.
#pragma once

#include "display/particleColors.h"

/// Dark red to yellow to pale: fiery tails and the thunder archer's trail.
const ParticleColors& fieryTailColors();
/// Blue to white to grey: streaks.
const ParticleColors& streakColors();
/// Three greens: the evil ray's rings.
const ParticleColors& evilRayColors();
/// Deep orange to pale yellow: the flames of burning squids.
const ParticleColors& fireColors();
/// The palette's run of smoke colours.
inline constexpr int SMOKE_FIRST_COLOR = 77;
inline constexpr int SMOKE_LAST_COLOR = 88;
/// The palette's smoke run, 77 (the oldest puffs) to 88 (the newest).
const ParticleColors& smokeColors();
/// Forgets every shared list, so that the next use builds it from the palette analysed
/// then (tests that analyse another palette).
void forgetEffectColors();
