/// @file Particle systems: none are registered yet.
#include "display/particleSystem.h"

int collectVisibleSystems(float, float, float, float, DrawRecord*, int) { return 0; } // STAND-IN
void drawSystemRecord(ParticleSystem*) {} // STAND-IN
