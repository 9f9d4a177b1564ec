/// @file The effects other code starts: lightning, shrapnel and explosions, burning,
/// the smoke emitter, dissolving pictures, the evil ray's source, and the wind that
/// drifts them. Every effect is local to this machine.
#pragma once

class ParticleEmitter;
class DissolveProcess;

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
/// Registers the factories of the effect process types and the classes of the effect
/// squids with the type table.
void registerEffectFactories();
/// The falling pieces of a squid that breaks away.
void crumbleSquid(int sid);
/// An explosion and the pieces of a squid that bursts apart; the pieces of one that
/// collapses where it stands.
void shatterSquid(int sid);
void shatterSquidOutward(int sid);
/// An explosion at a board point: the dwellers near it are scared.
void kaboomAt(float x, float y);
/// The burning look of a damageable squid; answers the burning process's form squid
/// (0 when none was started). The same for an island dweller caught by an explosion
/// and for the debug command.
int startBurning(int sid);
int startSmallBurning(int sid);
int startBurningFromCommand(int sid);
/// A smoke emitter of 8 puffs at a point of a squid, pixels from its position; null
/// without a live squid.
ParticleEmitter* startParticleEmitterAt(int attachSid, int offsetX, int offsetY);
/// The same with its own bursts (-1: timed puffs until the squid goes) and interval
/// (tenths of a second).
ParticleEmitter* startParticleEmitterBursts(int attachSid, int offsetX, int offsetY, int bursts, float interval);
/// Ten puffs from the emitter point of the squid's current frame.
ParticleEmitter* startEmitterOnSquid(int sid);
/// The picture of a squid caught between two fence posts streams into them: postA
/// is the left (or upper) one; horizontal when the posts stand side by side. Take
/// it before the squid goes; null when the squid has no place to start from.
DissolveProcess* startDissolve(int segmentSid, int postA, int postB, int horizontal);
/// The horizontal wind: what a burning flame adds to its horizontal speed at each step.
extern float windX;
/// Once per game frame: the wind decays by a tenth and now and then takes a gust.
void updateWind();
