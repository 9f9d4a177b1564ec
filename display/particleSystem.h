/// @file The particle systems of effects as the renderer draws them.
#pragma once

class ParticleSystem;
struct DrawRecord;

/// Draw records of the systems whose box meets a board rectangle; answers the number added.
int collectVisibleSystems(float left, float top, float right, float bottom, DrawRecord* out, int max);
/// Draws one system at its squid's screen position.
void drawSystemRecord(ParticleSystem* system);
