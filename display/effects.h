/// @file The effects other code starts: lightning, shrapnel and explosions, burning,
/// the smoke emitter, the evil ray's source, and the wind that drifts them.
#pragma once

/// A bolt from squid attachSid to squid targetSid with a sound (null for none) played
/// at the first; nothing when the target is free or dead.
void createLightning(int attachSid, int targetSid, const char* sound);
/// createLightning with the short zap.
void zapSquid(int attachSid, int targetSid);
/// A bolt between two screen points, attached to a squid; its particles live life
/// tenths of a second (0: the default). Nothing without a live squid to attach to.
void createLightningBolt(int attachSid, int x0, int y0, int x1, int y1, double life);
/// The squid the next evil ray drops its balls from (0: the ray's own squid).
void setEvilRaySource(int sid);
int getEvilRaySource();
/// Registers the factories of the effect process types with the type table.
void registerEffectFactories();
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
/// The horizontal wind: what a burning flame adds to its horizontal speed at each step.
extern float windX;
/// Once per game frame: the wind decays by a tenth and now and then takes a gust.
void updateWind();
