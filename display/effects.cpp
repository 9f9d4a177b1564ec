/// @file Effects not built yet: shrapnel and explosions, burning, the smoke emitter.
#include "display/effects.h"

int (*standInStartBurning)(int sid) = nullptr;

void crumbleSquid(int) {} // STAND-IN
void shatterSquid(int) {} // STAND-IN
void shatterSquidOutward(int) {} // STAND-IN
void kaboomAt(float, float) {} // STAND-IN
int startBurning(int sid) { return standInStartBurning ? standInStartBurning(sid) : 0; } // STAND-IN
void startParticleEmitterAt(int, int, int) {} // STAND-IN
