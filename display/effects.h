/// @file The effects other code starts: lightning, shrapnel and explosions, burning,
/// the smoke emitter, and the wind that drifts them.
#pragma once

/// A bolt between two screen points attached to a squid.
void createLightningBolt(int attachSid, int x0, int y0, int x1, int y1, double life);
/// The falling pieces of a squid that breaks away.
void crumbleSquid(int sid);
/// The pieces of a squid that breaks apart, and of one that bursts outward.
void shatterSquid(int sid);
void shatterSquidOutward(int sid);
/// An explosion at a board point.
void kaboomAt(float x, float y);
/// The burning look of a squid; answers the burning process's form squid.
int startBurning(int sid);
/// What startBurning answers when set; for tests until the effects land.
extern int (*standInStartBurning)(int sid);
/// A smoke emitter at a squid.
void startParticleEmitterAt(int attachSid, int offsetX, int offsetY);
/// Once per game frame: the wind's drift.
void updateWind();
